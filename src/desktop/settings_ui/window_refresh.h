#pragma once
// Filling the settings window from the held records and the application state: the general
// properties and lists on every refresh, the dialogs' visibility and rows separately.

#include "app/app_context.h"
#include "app/app_state.h"

namespace quendrel {

// Brings the open window's content up to date; nothing without a window.
void refresh_window(AppContext& context, AppState& app);
// The dialogs' visibility and rows; nothing without a window.
void refresh_dialogs(AppContext& context, AppState& app);

}  // namespace quendrel
