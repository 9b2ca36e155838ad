#pragma once
// The check phase's look at the live side of a switch, before anything changes: what is at each
// target's path, whether the folders it lies in can be trusted, and whether targets overlap each other
// or the data folder.

#include <vector>

#include "base/result.h"
#include "switcher/switch_records.h"
#include "switcher/target_folders.h"

namespace quendrel {

// `selected` are the items the switch changes, their folders reached in `folders`; `unselected` the
// other targets of the same program. Answers what is at each selected item's live path, in their
// order, as the checks saw it (Missing where nothing is). No item may be, hold or lie in `data_folder`.
Result<std::vector<EntryInfo>, SwitchError> check_live_sides(const std::vector<const SwitchItem*>& selected,
                                                        const std::vector<const SwitchItem*>& unselected,
                                                        const std::vector<OtherTarget>& others,
                                                        TargetFolders& folders,
                                                        const std::filesystem::path& data_folder);

}  // namespace quendrel
