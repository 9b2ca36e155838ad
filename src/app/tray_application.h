#pragma once
// The tray application: once per user session, with the tray icon, hotkeys and the settings window.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core_context.h"

namespace quendrel {

class SettingsWindowControl;

// The process became the session's tray instance: it holds the instance lock in the runtime folder,
// or `error` says why the folder or the lock failed (shown in a box once the toolkit runs).
struct TrayInstance {
    std::filesystem::path runtime_folder;
    std::optional<std::string> error;
};

// Until the tray menu's Quit; `argv0` is the program as it was started; the tray reaches its settings
// window through `window`. In the program users run this comes from its display library, which
// brings its own window. `core` outlives the run.
int run_tray_application(const CoreContext& core, const std::string& argv0, const TrayInstance& instance, SettingsWindowControl& window);

}  // namespace quendrel
