/*
 * Brings the tray and the settings window up to date after the record changes.
 */
#include "app/refresh.h"

#include "app/settings_window_control.h"
#include "tray/tray_menu.h"

namespace quendrel {

void refresh_all(AppContext& context, AppState& app) {
    // Without a tray icon the tray step is skipped, but the window still refreshes.
    if (app.tray_icon)
        update_tray(context.core.language(), *app.tray_icon, app.programs, app.state, app.hotkey_conflicts);
    context.window.refresh_window(context.core, app);
    context.window.refresh_dialogs(context.core, app);
}

void set_error_status(AppContext& context, AppState& app, const std::string& text) {
    app.status = AppStatus::failure(text);
    context.window.refresh_window(context.core, app);
}

}  // namespace quendrel
