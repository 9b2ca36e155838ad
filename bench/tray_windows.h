#pragma once
// What the shell's benchmarks look for on their desktop: the tray icon and the settings window.

#include <string>

#include "e2e/desktop.h"

namespace quendrel::testing {

inline bool icon_in_tray(const Desktop& desktop) {
    const Finished panel = desktop.x_tool("xdotool", {"search", "--name", "^panel$"});
    if (panel.exit_code != 0) return false;
    const QString id = QString::fromStdString(panel.out).split('\n').first();
    return desktop.x_tool("xwininfo", {"-tree", "-id", id}).out.find("(\"quendrel\" \"quendrel\")") !=
           std::string::npos;
}

// The visible settings window's id, or nothing.
inline std::string visible_window(const Desktop& desktop) {
    const Finished found = desktop.x_tool("xdotool", {"search", "--onlyvisible", "--name", "^Quendrel$"});
    return found.exit_code == 0 ? found.out.substr(0, found.out.find('\n')) : std::string();
}

}  // namespace quendrel::testing
