#pragma once
// Errors that become known after the command that caused them has returned, such as a file the desktop
// did not open.

#include <string>

#include "app/app_context.h"

namespace quendrel {

// An error box over the settings window while it is open, else on its own. Run it as posted work or
// from the event loop, never from inside a handler that holds the application state.
void show_late_error(AppContext& context, const std::string& text);

}  // namespace quendrel
