#include "app/refresh.h"

#include "app/held_records.h"
#include "app/settings_window_control.h"
#include "tray/tray_menu.h"

namespace quendrel {

void refresh_all(AppContext& context, AppState& app) {
    const Records& records = context.records.current();
    if (app.tray_icon)
        update_tray(context.core.language(), *app.tray_icon, records.config.programs, records.state,
                    app.hotkey_conflicts);
    context.window.refresh_window(context, app);
    context.window.refresh_dialogs(context, app);
}

void set_error_status(AppContext& context, AppState& app, const std::string& text) {
    app.status = AppStatus::failure(text);
    context.window.refresh_window(context, app);
}

}  // namespace quendrel
