#pragma once

#include <string>

#include "app/app_context.h"
#include "app/app_state.h"

namespace quendrel {

// Tray menu and tooltip first, then the settings window and its dialogs.
void refresh_all(AppContext& context, AppState& app);

// A failure status, shown in the window at once (the tray is not refreshed).
void set_error_status(AppContext& context, AppState& app, const std::string& text);

}  // namespace quendrel
