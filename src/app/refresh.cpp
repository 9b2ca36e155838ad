/*
 * Pushes the application state to the tray, when one exists, and to the settings window; an error
 * status refreshes only the window and leaves the tray as it was.
 */
#include "app/refresh.h"

#include "app/settings_window.h"
#include "tray/tray_menu.h"

namespace quendrel {

void refresh_all(AppState& app) {
    if (app.tray_icon) update_tray(*app.tray_icon, app.programs, app.state, app.hotkey_conflicts);
    settings_window_control().refresh_window(app);
    settings_window_control().refresh_dialogs(app);
}

void set_error_status(AppState& app, const std::string& text) {
    app.status = AppStatus::failure(text);
    settings_window_control().refresh_window(app);
}

}  // namespace quendrel
