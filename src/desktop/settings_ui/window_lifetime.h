#pragma once
// The settings window lives while it is open: built when asked for, released when closed, built
// anew on the next request. The selection lives on in the application state.

#include "app/app_context.h"
#include "app/app_state.h"
#include "platform/message_boxes.h"

namespace quendrel {

// Creates the window when none is open, then shows it, restored and in front.
void show_settings_window(AppContext& context);

// The window as the parent of a box, or none while it is closed.
BoxParent settings_window_parent(const AppState& app);

}  // namespace quendrel
