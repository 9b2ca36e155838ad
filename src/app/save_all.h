#pragma once

#include <string>
#include <vector>

#include "app/app_state.h"

namespace quendrel {

// Writes config.json and state.json, registers the hotkeys anew (not while a hotkey is being
// recorded) and refreshes tray and window. Never stops early; one text per failure.
std::vector<std::string> save_all(AppState& app);

}  // namespace quendrel
