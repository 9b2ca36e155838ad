#pragma once
// The program and set the settings window shows. Selected ids may name records deleted since; a
// missing or stale set selection stands for the program's active set.

#include <optional>
#include <vector>

#include "app/app_state.h"
#include "desk/switch_report.h"

namespace quendrel {

// The selected program with the selected set, else with its active set; nothing when no existing
// program is selected. Reads only.
std::optional<SetRef> selected_program_and_set(const Records& records, const AppState& app);

struct SelectedRecords {
    const Program& program;
    const ConfigSet& set;
};

// The records that selected_program_and_set names, inside `records`.
std::optional<SelectedRecords> selected_program_set_records(const Records& records, const AppState& app);

// The target at `row` of the selected program; nothing without a program or for a row out of range.
const Target* selected_program_target(const Records& records, const AppState& app, int row);

}  // namespace quendrel
