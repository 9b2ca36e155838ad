#include "settings_ui/window_controller.h"

#include "settings_ui/option_handlers.h"
#include "settings_ui/window_lifetime.h"
#include "settings_ui/window_refresh.h"

namespace quendrel {

void WindowController::show(AppContext& context) { show_settings_window(context); }

void WindowController::show_about(AppContext& context) { show_about_dialog(context); }

void WindowController::refresh_window(const CoreContext& core, AppState& app) { quendrel::refresh_window(core, app); }

void WindowController::refresh_dialogs(const CoreContext& core, AppState& app) {
    quendrel::refresh_dialogs(core, app);
}

BoxParent WindowController::parent(const AppState& app) { return settings_window_parent(app); }

}  // namespace quendrel
