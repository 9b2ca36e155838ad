#pragma once
// The settings window as the shell sees it: open it, bring it up to date, show a failure in it.

#include <string>

#include "app/app_state.h"
#include "platform/message_boxes.h"

namespace quendrel {

// Creates the window when none is open, then shows it, restored and in front.
void show_settings_window();

// Brings the open window's content up to date; nothing without a window.
void refresh_window(AppState& app);
void refresh_dialogs(AppState& app);

// A failure status, shown in the window at once (the tray is not refreshed).
void set_error_status(AppState& app, const std::string& text);

// Opens the About view in the open window.
void show_about_dialog();

// The window as the parent of a box, or none while it is closed.
BoxParent settings_window_parent(const AppState& app);

}  // namespace quendrel
