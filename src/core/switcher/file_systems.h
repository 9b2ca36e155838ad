#pragma once
// The file systems a switch works on, flushed as a whole: one flush makes every copy or rename on a
// file system durable at once, however many targets it holds.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "base/result.h"
#include "platform/file_ops.h"
#include "switcher/switch_plan.h"
#include "switcher/switch_records.h"
#include "switcher/target_folders.h"

namespace quendrel {

// By device, each with one of its managed folders held open. A target's own folder lies on the same
// file system as its managed folder, as a rename needs.
using FileSystems = std::map<std::uint64_t, const OpenFolder*>;

// The file systems that hold the plans' managed folders, which must be held.
Result<FileSystems, SwitchError> file_systems_of(const std::vector<ItemPlan>& plans, const TargetFolders& folders);

std::set<std::uint64_t> devices_of(const FileSystems& file_systems);

// One flush of each.
Status<SwitchError> flush_file_systems(const FileSystems& file_systems, const TargetFolders& folders);

}  // namespace quendrel
