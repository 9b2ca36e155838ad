#include "settings_ui/switch_road.h"

#include "app/interactive_activation.h"
#include "switcher/copy_back.h"

namespace quendrel {

ChangeOutcome change_program_files(AppState& app, const ProgramChangeRequest& request) {
    if (request.copy_edits_back) {
        const auto adopted = adopt_edits_for_program(app.programs, app.state, request.program, request.restore);
        if (!adopted) return ChangeOutcome::failure({adopted.error(), false});
    }
    return change_program(app.programs, app.state, request.program, request.restore, request.change, switch_in_memory);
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
