#pragma once

#include <filesystem>
#include <map>
#include <vector>

#include "model/records.h"
#include "platform/user_folders.h"

namespace quendrel {

// The targets whose version an edit of `set` changes: the pending map (target id to chosen path)
// against the set's first version of each target.
std::vector<Id> changed_mappings(const UserFolders& user, const std::vector<Target>& targets,
                                 const std::map<Id, std::filesystem::path>& pending, const ConfigSet& set);

}  // namespace quendrel
