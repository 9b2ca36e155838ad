#pragma once

#include <string>
#include <vector>

#include "base/ui_language.h"
#include "app/app_context.h"
#include "app/app_state.h"
#include "platform/file_ops.h"

namespace quendrel {

// Writes config.json and state.json, then brings everything that shows them up to date: registers the
// hotkeys anew (not while a hotkey is being recorded) and refreshes tray and window. Never stops early;
// one text per failure.
std::vector<std::string> save_and_refresh_everywhere(AppContext& context, AppState& app);

// The failure text of a state.json that could not be written.
std::string state_save_failure_text(UiLanguage language, IoError error);

}  // namespace quendrel
