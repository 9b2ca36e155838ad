#include "app/late_error.h"

#include "app/app_state.h"
#include "app/settings_window_control.h"

namespace quendrel {

void show_late_error(AppContext& context, const std::string& text) {
    BoxParent parent;
    std::shared_ptr<SettingsWindowHost> window;  // kept for the box, even if the window closes meanwhile
    if (AppStateBorrow app(context.state); app) {
        parent = context.window.parent(*app);
        window = app->settings_window;
    }
    show_error(context.boxes, parent, text);
}

}  // namespace quendrel
