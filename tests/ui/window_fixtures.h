#pragma once
// Window states to look at and to test against, filled in the way the controller fills them.

#include <string>
#include <vector>

#include "win/settings_window.h"

namespace quendrel::test {

std::vector<ProgramRow> sample_programs();
// One target of each kind and state a set can show: kept, replaced from the same or another
// folder, a missing version, a missing original, a long name.
std::vector<MappingRow> sample_mapping_rows();

// A file that keeps its original, a file with a version, a folder whose version is missing.
std::vector<MappingRow> sample_set_dialog_rows();
// The selected program's sets (the second one active, the third one's hotkey in use) and its
// originals (a replaced file, a folder, a missing file, a missing folder).
std::vector<SetRow> sample_sets(bool english);
std::vector<OriginalRow> sample_originals();
// How the active set maps those originals: its own version for the first, the originals for the rest.
std::vector<MappingRow> sample_mapping();

// Names: "welcome", "programs" (a selected program on its Config sets tab), "config-sets" (its set
// "Night mode" selected, not active, with the sample mapping rows), "original-files" (its
// Original files tab), "recording" (a hotkey being recorded, with a registration warning),
// "empty-program" (a program with only its Default set and no originals), "name-dialog", "set-dialog", "default-set-dialog", "about", "failure"
// (a failed status and hotkeys unavailable). Returns false for an unknown name.
bool fill_fixture(SettingsWindow& window, const std::string& name, bool english);

}  // namespace quendrel::test
