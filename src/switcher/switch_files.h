#pragma once
// The switch engine: puts the wanted version of each target in place, keeping a backup of the user's
// original beside it, all or nothing.

#include <filesystem>
#include <optional>
#include <vector>

#include "base/result.h"
#include "switcher/switch_records.h"

namespace quendrel {

// What a switch to `source` copies: the source itself, or the backup of the original when none.
std::filesystem::path source_path_for(const std::filesystem::path& live,
                                      const std::optional<std::filesystem::path>& source);

// The engine under switch_and_record (switch_session.h), which every caller goes through. Switches the
// items whose sources differ (or that are to be reapplied). Checks everything first and writes the
// journal before the first change; a failure after it undoes every change, newest first. On success
// the journal is left, marked placed, for the caller to remove once state.json records `change`.
Result<SwitchOutcome, SwitchError> switch_files(const std::vector<SwitchItem>& items, const StateChange& change);

}  // namespace quendrel
