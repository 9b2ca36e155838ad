#pragma once
// Window states to look at and to test against, filled in the way the controller fills them.

#include <string>
#include <vector>

#include "win/settings_window.h"

namespace quendrel::test {

std::vector<ProgramRow> sample_programs();
// A file that keeps its original, a file with a version, a folder whose version is missing.
std::vector<MappingRow> sample_set_dialog_rows();

// Names: "welcome", "programs" (a selected program), "name-dialog", "set-dialog", "default-set-dialog", "about", "failure"
// (a failed status and hotkeys unavailable). Returns false for an unknown name.
bool fill_fixture(SettingsWindow& window, const std::string& name, bool english);

}  // namespace quendrel::test
