#include "settings_ui/switch_road.h"

#include <algorithm>

#include "app/interactive_activation.h"
#include "switcher/copy_back.h"
#include "switcher/switch_session.h"

namespace quendrel {
namespace {

StateChange state_change_for(const Program& program, Id active_after) {
    const auto set = std::ranges::find(program.sets, active_after, &ConfigSet::id);
    const bool first = set == program.sets.begin() || set == program.sets.end();
    return {program.id, first ? std::nullopt : std::optional(active_after), program.name,
            set == program.sets.end() ? std::string() : set->name};
}

}  // namespace

// Under the switch lock, as every switch: each step is journaled and recorded in state.json.
ChangeOutcome change_program_files(AppState& app, const ProgramChangeRequest& request) {
    const auto session = SwitchSession::open();
    if (!session) return ChangeOutcome::failure({session.error(), false});
    if (request.copy_edits_back) {
        const auto adopted = adopt_edits_for_program(app.programs, app.state, request.program, request.restore);
        if (!adopted) return ChangeOutcome::failure({adopted.error(), false});
    }
    const auto run_switch = [&](State& state, const std::vector<SwitchItem>& items, const Program& program,
                                Id active_after) {
        return switch_and_record(session.value(), items, state_change_for(program, active_after), state);
    };
    return change_program(app.programs, app.state, request.program, request.restore, request.change, run_switch);
}

void report_change(Id program, Id default_set, const ChangeOutcome& outcome, const BoxParent& parent) {
    if (outcome) {
        show_warnings(parent, outcome.value());
    } else if (outcome.error().access_denied) {
        offer_elevated_retry(program, default_set, outcome.error().message, parent);
    } else {
        show_error(parent, outcome.error().message);
    }
}

}  // namespace quendrel
