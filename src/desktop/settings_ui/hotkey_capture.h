#pragma once
// Recording a set's hotkey by pressing it in the settings window. While a recording runs every
// global hotkey is released, so that a combination already in use reaches the window.

#include <optional>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/app_state.h"
#include "base/result.h"
#include "win/captured_key.h"

namespace quendrel {

// Starts recording for the selected set (or the program's active set); nothing without a selection
// or an open window.
void start_hotkey_capture(AppContext& context);

// Ends a running recording and registers the hotkeys again; the caller refreshes the window.
void end_hotkey_capture(AppContext& context, AppState& app);

// The same before a dialog or another view covers the hotkey editor; the window shows it ended.
void end_hotkey_capture_for_view(AppContext& context, AppState& app);

// A key the window read during a recording.
void on_captured_key(AppContext& context, CapturedKey key);

// Gives the set the hotkey (canonical text) or removes it in the held records, registers all
// hotkeys, sets the status and saves. The messages of saving, or one error when the hotkey is taken or cannot be had.
Result<std::vector<std::string>> save_set_hotkey(AppContext& context, AppState& app, Id program, Id set,
                                                 std::optional<std::string> hotkey);

// Registers every hotkey anew and shows the result in the tray.
void register_hotkeys_again(AppContext& context, AppState& app);

}  // namespace quendrel
