#include "settings_ui/switch_road.h"

#include "app/interactive_activation.h"
#include "switcher/copy_back.h"

namespace quendrel {

Result<std::vector<std::string>, SwitchError> change_program_files(AppState& app, const ProgramChangeRequest& request) {
    if (request.copy_edits_back) {
        const auto adopted = adopt_edits_for_program(app.programs, app.state, request.program, request.restore);
        if (!adopted) return Result<std::vector<std::string>, SwitchError>::failure({adopted.error(), false});
    }
    return change_program(app.programs, app.state, request.program, request.restore, request.change);
}

void report_change_failure(Id program, Id default_set, const SwitchError& error, const BoxParent& parent) {
    if (error.access_denied) {
        offer_elevated_retry(program, default_set, error.message, parent);
    } else {
        show_error(parent, error.message);
    }
}

}  // namespace quendrel
