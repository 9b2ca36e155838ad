#pragma once
// For end-to-end tests: when QUENDREL_TRAY_DUMP names a file, the tray's tooltip and menu are
// written there every time they change, so a test can see what the user would see.

#include "app/app_state.h"

namespace quendrel {

void dump_tray_if_asked(const AppState& app);

}  // namespace quendrel
