#pragma once

#include "app/app_state.h"

namespace quendrel {

// Tray menu and tooltip first, then the settings window and its dialogs.
void refresh_all(AppState& app);

}  // namespace quendrel
