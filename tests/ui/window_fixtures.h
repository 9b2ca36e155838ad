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

// Names: "welcome", "programs" (a selected program), "config-sets" (its set "Night mode" selected,
// not active, with the sample mapping), "name-dialog", "set-dialog", "about", "failure" (a failed
// status and hotkeys unavailable). Returns false for an unknown name.
bool fill_fixture(SettingsWindow& window, const std::string& name, bool english);

}  // namespace quendrel::test
