/*
 * Saves the configuration and state of the running application, then refreshes everything that
 * shows them. The configuration is written directly. The state is written under the switch
 * session: it is re-read from disk first and pruned of entries for programs and targets that no
 * longer exist, so switches another process made since the last read are kept. Failure texts are
 * returned in order, including any texts the opened session recovers, after the hotkeys are
 * registered anew and the display is refreshed.
 */
#include "app/save_and_refresh.h"

#include <algorithm>
#include <optional>

#include "app/refresh.h"
#include "model/config_file.h"
#include "model/find_by_id.h"
#include "base/ui_language.h"
#include "model/state_file.h"
#include "paths/io_error.h"
#include "switcher/switch_session.h"

namespace quendrel {
namespace {

// Looks through the targets of every program, so the cost grows with the total number of targets.
bool has_target(const std::vector<Program>& programs, Id id) {
    return std::ranges::any_of(programs, [id](const Program& p) {
        return std::ranges::any_of(p.targets, [id](const Target& t) { return t.id == id; });
    });
}

// What state.json says, less the entries of programs and targets that are gone.
State state_of_what_exists(const std::vector<Program>& programs, State state) {
    // `active` is keyed by program id and `applied` by target id, so each map is checked against
    // its own kind of record.
    std::erase_if(state.active, [&](const auto& entry) { return find_by_id(programs, entry.first) == nullptr; });
    state.applied.erase_if([&](const auto& entry) { return !has_target(programs, entry.first); });
    return state;
}

// state.json belongs to the switches: it is written under the switch lock, starting from what is on
// disk, because another process may have switched since this one last read it.
std::vector<std::string> save_state_under_lock(const CoreContext& core, AppState& app) {
    std::optional<SwitchSession> own;
    std::vector<std::string> texts;
    app.clearing.wait();
    // When this process already holds the session, no second session is opened and `own` stays
    // empty. A session opened here lives until return, so the write happens while it is held.
    if (!SwitchSession::held_in_this_process(core)) {
        auto opened = SwitchSession::open(core);
        if (!opened)
            return {bilingual(core.language(), "Status konnte nicht gespeichert werden: ", "Could not save state: ") +
                    opened.error()};
        own.emplace(std::move(opened.value()));
        texts = own->recovered();
    }
    // If the file on disk cannot be read, the state in memory is written unchanged.
    if (auto loaded = load_state(core)) app.state = state_of_what_exists(app.programs, std::move(loaded.value().state));
    if (const auto saved = save_state(core.files, core.data_folder, app.state); !saved)
        texts.push_back(state_save_failure_text(core.language(), saved.error()));
    return texts;
}

}  // namespace

std::string state_save_failure_text(UiLanguage language, IoError error) {
    return bilingual(language, "Status konnte nicht gespeichert werden: ", "Could not save state: ") +
           system_error_text(language, error);
}

std::vector<std::string> save_and_refresh_everywhere(AppContext& context, AppState& app) {
    std::vector<std::string> failures;
    if (const auto saved = save_config(context.core.files, context.core.data_folder, app.config()); !saved) {
        failures.push_back(bilingual(context.core.language(), "Konfiguration konnte nicht gespeichert werden: ",
                                     "Could not save configuration: ") +
                           system_error_text(context.core.language(), saved.error()));
    }
    const auto state_texts = save_state_under_lock(context.core, app);
    failures.insert(failures.end(), state_texts.begin(), state_texts.end());
    if (!app.hotkey_capture) app.hotkey_conflicts = register_hotkeys(app.hotkey_registration, app.programs);
    refresh_all(context, app);
    return failures;
}

}  // namespace quendrel
