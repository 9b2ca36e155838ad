/*
 * Builds a per-set index of one program the first time any target is asked for. It then collects
 * each set's alternative path for a target, expanded against the user's folders, without
 * duplicates. TargetVersions forwards to a shared index with its own target id, and returns
 * nothing when it has none.
 */
#include "switcher/target_versions.h"

#include <algorithm>
#include <utility>

#include "paths/stored_path.h"

namespace quendrel {

std::vector<std::string> ProgramVersions::expanded(Id target) const {
    // call_once builds the index a single time, even when the first calls come from several
    // threads.
    std::call_once(indexed_, [this] {
        sets_.reserve(program_.sets.size());
        for (const ConfigSet& set : program_.sets) sets_.emplace_back(program_, set.id);
    });
    std::vector<std::string> versions;
    for (const SetVersionIndex& set : sets_) {
        const Alternative* version = set.version_of(target);
        if (version == nullptr) continue;
        std::string path = expand_path_text(user_, version->path);
        // Duplicates are found by linear search, so the order of first appearance is kept.
        if (std::ranges::find(versions, path) == versions.end()) versions.push_back(std::move(path));
    }
    return versions;
}

TargetVersions::TargetVersions(std::shared_ptr<const ProgramVersions> versions, Id target)
    : versions_(std::move(versions)), target_(target) {}

std::vector<std::string> TargetVersions::expanded() const {
    return versions_ ? versions_->expanded(target_) : std::vector<std::string>{};
}

}  // namespace quendrel
