/*
 * Forwards each of the settings window's control operations to the matching free function of the
 * window's lifetime or refresh code; the controller holds no state of its own.
 */
#include "settings_ui/window_controller.h"

#include "settings_ui/option_handlers.h"
#include "settings_ui/window_lifetime.h"
#include "settings_ui/window_refresh.h"

namespace quendrel {

void WindowController::show(AppContext& context) { show_settings_window(context); }

void WindowController::show_about(AppContext& context) { show_about_dialog(context); }

// The quendrel:: qualification is needed here because an unqualified name would find this member
// and call itself.
void WindowController::refresh_window(AppContext& context, AppState& app) { quendrel::refresh_window(context, app); }

void WindowController::refresh_dialogs(AppContext& context, AppState& app) { quendrel::refresh_dialogs(context, app); }

BoxParent WindowController::parent(const AppState& app) { return settings_window_parent(app); }

}  // namespace quendrel
