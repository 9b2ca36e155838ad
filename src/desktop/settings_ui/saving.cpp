/*
 * Saves through save_and_refresh_everywhere and shows the first failure as the error status.
 */
#include "settings_ui/saving.h"

#include "app/refresh.h"
#include "app/save_and_refresh.h"

namespace quendrel {

std::vector<std::string> save_and_report(AppContext& context, AppState& app) {
    std::vector<std::string> failures = save_and_refresh_everywhere(context, app);
    if (!failures.empty()) set_error_status(context, app, failures.front());
    return failures;
}

}  // namespace quendrel
