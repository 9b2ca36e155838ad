/*
 * Compares each program's active set before and after the reload to pick a status text in the UI
 * language.
 */
#include "app/reload.h"

#include <algorithm>
#include <optional>

#include "model/active_set.h"
#include "base/ui_language.h"
#include "model/find_by_id.h"

namespace quendrel {
namespace {

std::string activated_for_text(UiLanguage language, const std::string& set, const std::string& program) {
    return bilingual(language, "\u201e" + set + "\u201c f\u00fcr " + program + " aktiviert",
                     "\u201c" + set + "\u201d activated for " + program);
}

}  // namespace

void take_reloaded_state(UiLanguage language, const std::vector<Program>& programs, State& state, AppStatus& status,
                         State reloaded) {
    std::optional<std::string> message;
    for (const Program& program : programs) {
        const Id before = active_set_of(state, program);
        const Id after = active_set_of(reloaded, program);
        const ConfigSet* set = find_by_id(program.sets, after);
        // A later program's message replaces an earlier one, so with A and B both changed the
        // status names B; a set id the program does not have gives no message.
        if (before != after && set) message = activated_for_text(language, set->name, program.name);
    }
    // The comparison runs first because it needs the old state, which is replaced here.
    state = std::move(reloaded);
    if (message) {
        status = AppStatus::success(*message);
    } else if (!status.ok) {
        status = AppStatus::success(bilingual(language, "Status aktualisiert", "Status updated"));
    }
}

}  // namespace quendrel
