#pragma once
// Filling the settings window from the application state: the general properties and lists on
// every refresh, the dialogs' visibility and rows separately.

#include "app/app_state.h"
#include "platform/core_context.h"

namespace quendrel {

// Brings the open window's content up to date; nothing without a window.
void refresh_window(const CoreContext& core, AppState& app);
// The dialogs' visibility and rows; nothing without a window.
void refresh_dialogs(const CoreContext& core, AppState& app);

}  // namespace quendrel
