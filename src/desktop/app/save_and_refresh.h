#pragma once

#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/app_state.h"

namespace quendrel {

// Writes config.json from the held records, then brings everything that shows it up to date: registers the hotkeys anew
// (not while a hotkey is being recorded) and refreshes tray and window. For a change that switches
// no files: config.json is this instance's own file and takes no switch lock, so the save never
// waits for a switch of another process, and state.json, which the switches write, stays as it is.
// The failure's text, if any.
std::vector<std::string> save_and_refresh_everywhere(AppContext& context, AppState& app);

}  // namespace quendrel
