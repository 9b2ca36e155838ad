#pragma once
// Names left by the program's earlier name: the data folder "Brisvane", the managed folders
// ".brisvane" beside targets and the autostart entry. Each is moved to the current name once.

#include <filesystem>
#include <vector>

#include "model/records.h"
#include "platform/core_context.h"
#include "platform/file_ops.h"

namespace quendrel {

// Renames the folder "Brisvane" beside the data folder to it when the data folder is missing.
void migrate_legacy_data_folder(const CoreContext& core);

// Renames ".brisvane" beside each target to ".quendrel" when that is missing, then moves the
// autostart entry. Failures are ignored: the old names only cost the user a backup's visibility.
void migrate_legacy_names(const CoreContext& core, const std::vector<Program>& programs);

// The managed folders alone: what an elevated run, which touches nothing but its program's targets and
// their helpers, does for that program.
void migrate_legacy_managed_folders(const CoreContext& core, const std::vector<Program>& programs);

}  // namespace quendrel
