#include "app/refresh.h"

#include "app/settings_window.h"
#include "tray/tray_menu.h"

namespace quendrel {

void refresh_all(AppState& app) {
    if (app.tray_icon) update_tray(*app.tray_icon, app.programs, app.state, app.hotkey_conflicts);
    refresh_window(app);
    refresh_dialogs(app);
}

}  // namespace quendrel
