#pragma once
// The tray application: once per user session, with the tray icon, hotkeys and the settings window.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core_context.h"
#include "platform/tray_icon.h"

namespace quendrel {

class MessageBoxes;
class SettingsWindowControl;

// The process became the session's tray instance: it holds the instance lock in the runtime folder,
// or `error` says why the folder or the lock failed (shown in a box once the toolkit runs).
struct TrayInstance {
    std::filesystem::path runtime_folder;
    std::optional<std::string> error;
};

// The tray application itself, in the display library: the tray reaches its settings window through
// `window` and shows its boxes with `boxes`; its icon tells every change to `tray_observer`, when
// given.
int run_tray_with_window(const CoreContext& core, const std::string& argv0, const TrayInstance& instance,
                         SettingsWindowControl& window, MessageBoxes& boxes, const TrayObserver& tray_observer);

}  // namespace quendrel
