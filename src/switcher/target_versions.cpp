/*
 * Builds, on request, the expanded path of one target's version in each set of a shared index. A
 * default-made object has no sets and yields nothing.
 */
#include "switcher/target_versions.h"

#include <algorithm>
#include <utility>

#include "paths/stored_path.h"

namespace quendrel {

TargetVersions::TargetVersions(std::shared_ptr<const std::vector<SetVersionIndex>> sets, Id target)
    : sets_(std::move(sets)), target_(target) {}

std::vector<std::string> TargetVersions::expanded() const {
    std::vector<std::string> versions;
    if (!sets_) return versions;
    for (const SetVersionIndex& set : *sets_) {
        const Alternative* version = set.version_of(target_);
        if (version == nullptr) continue;
        std::string path = expand_path_text(version->path);
        // The linear search keeps a version named by several sets once, at the position of the
        // first set that names it.
        if (std::ranges::find(versions, path) == versions.end()) versions.push_back(std::move(path));
    }
    return versions;
}

}  // namespace quendrel
