/*
 * Saves and refreshes everything, shows the first failure in the status line, and appends all
 * failures after any notes passed in.
 */
#include "settings_ui/saving.h"

#include "app/refresh.h"
#include "app/save_and_refresh.h"

namespace quendrel {

std::vector<std::string> save_and_report(AppState& app) {
    std::vector<std::string> failures = save_and_refresh_everywhere(app);
    if (!failures.empty()) set_error_status(app, failures.front());
    return failures;
}

std::vector<std::string> save_with_notes(AppState& app, std::vector<std::string> notes) {
    const std::vector<std::string> failures = save_and_report(app);
    notes.insert(notes.end(), failures.begin(), failures.end());
    return notes;
}

}  // namespace quendrel
