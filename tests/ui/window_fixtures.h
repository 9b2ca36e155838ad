#pragma once
// Window states to look at and to test against, filled in the way the controller fills them.

#include <string>
#include <vector>

#include "win/settings_window.h"

namespace quendrel::test {

std::vector<ProgramRow> sample_programs();

// Names: "welcome", "programs" (a selected program), "name-dialog", "set-dialog", "about", "failure"
// (a failed status and hotkeys unavailable). Returns false for an unknown name.
bool fill_fixture(SettingsWindow& window, const std::string& name, bool english);

}  // namespace quendrel::test
