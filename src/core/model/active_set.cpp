/*
 * Answers which set of a program is live and which file each target takes from a set.
 * active_set_of checks the recorded choice against the sets that still exist. SetVersionIndex
 * sorts pointers to one set's files by target once, so version_of, and set_versions through it,
 * can find each target by binary search instead of scanning the whole set.
 */
#include "model/active_set.h"

#include <algorithm>

#include "model/find_by_id.h"

namespace quendrel {

// Needs at least one set, since front() on an empty vector is undefined; is_default_set and
// active_set_of test emptiness before calling it.
const ConfigSet& default_set_of(const Program& program) { return program.sets.front(); }

bool is_default_set(const Program& program, Id set_id) {
    return !program.sets.empty() && default_set_of(program).id == set_id;
}

Id active_set_of(const State& state, const Program& program) {
    if (program.sets.empty()) return 0;
    // A recorded set that has since been deleted falls back to the Default set, so the id returned
    // always names an existing set.
    if (auto entry = state.active.find(program.id); entry != state.active.end() && find_by_id(program.sets, entry->second))
        return entry->second;
    return default_set_of(program).id;
}

SetVersionIndex::SetVersionIndex(const Program& program, Id set_id) {
    const ConfigSet* set = is_default_set(program, set_id) ? nullptr : find_by_id(program.sets, set_id);
    if (set == nullptr) return;
    by_target_.reserve(set->files.size());
    for (const Alternative& alternative : set->files) by_target_.push_back(&alternative);
    // Stable: each target's first file comes first.
    std::ranges::stable_sort(by_target_, {}, &Alternative::target);
}

const Alternative* SetVersionIndex::version_of(Id target) const {
    // Relies on the constructor's sort by target: lower_bound lands on the first file stored for
    // that target, or past all of them when the set has none.
    const auto found = std::ranges::lower_bound(by_target_, target, {}, &Alternative::target);
    return found != by_target_.end() && (*found)->target == target ? *found : nullptr;
}

std::vector<const Alternative*> set_versions(const Program& program, Id set_id) {
    const SetVersionIndex index(program, set_id);
    std::vector<const Alternative*> versions;
    versions.reserve(program.targets.size());
    for (const Target& target : program.targets) versions.push_back(index.version_of(target.id));
    return versions;
}

}  // namespace quendrel
