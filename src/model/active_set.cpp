/*
 * Decides which set of a program is live and which version each target gets from a set. The live
 * set is kept in State.active only when it is not the program's first set, so a missing entry
 * means the first set. set_versions gives every target of the program an entry, pointing at the
 * set's first file for that target or null, and set_sources turns each such file into its expanded
 * path.
 */
#include "model/active_set.h"

#include <algorithm>
#include <vector>

#include "model/find_by_id.h"
#include "paths/stored_path.h"

namespace quendrel {
namespace {

// False for a program without sets, so no id counts as first there.
bool is_first_set(const Program& program, Id set_id) {
    return !program.sets.empty() && program.sets.front().id == set_id;
}

// The set's files ordered by target, each target's first file first: a set can have thousands, and
// each target's file is then found without a walk through all of them.
std::vector<const Alternative*> by_target(const ConfigSet& set) {
    std::vector<const Alternative*> sorted;
    sorted.reserve(set.files.size());
    for (const Alternative& alternative : set.files) sorted.push_back(&alternative);
    // Stable, so files of one target keep their stored order: targets 5, 3, 5 sort to 3, 5, 5 with
    // the earlier 5 in front, and lower_bound finds that one.
    std::ranges::stable_sort(sorted, {}, &Alternative::target);
    return sorted;
}

const Alternative* first_alternative_for(const std::vector<const Alternative*>& sorted, Id target_id) {
    // Binary search on the sorted targets; null when the set has no file for this target.
    const auto found = std::ranges::lower_bound(sorted, target_id, {}, &Alternative::target);
    return found != sorted.end() && (*found)->target == target_id ? *found : nullptr;
}

}  // namespace

Id active_set_of(const State& state, const Program& program) {
    if (program.sets.empty()) return 0;
    // A recorded set that no longer exists falls back to the first set.
    if (auto entry = state.active.find(program.id); entry != state.active.end() && find_by_id(program.sets, entry->second))
        return entry->second;
    return program.sets.front().id;
}

void set_active(State& state, const Program& program, Id set_id) {
    // Erasing instead of storing keeps the rule that an entry never names the first set.
    if (is_first_set(program, set_id))
        state.active.erase(program.id);
    else
        state.active[program.id] = set_id;
}

std::map<Id, const Alternative*> set_versions(const Program& program, Id set_id) {
    // The first set counts as having no files, whatever it stores.
    const ConfigSet* set = is_first_set(program, set_id) ? nullptr : find_by_id(program.sets, set_id);
    const auto alternatives = set ? by_target(*set) : std::vector<const Alternative*>{};
    std::map<Id, const Alternative*> versions;
    for (const Target& target : program.targets) versions[target.id] = first_alternative_for(alternatives, target.id);
    return versions;
}

std::map<Id, std::optional<std::filesystem::path>> set_sources(const Program& program, Id set_id) {
    std::map<Id, std::optional<std::filesystem::path>> sources;
    for (const auto& [target, version] : set_versions(program, set_id))
        sources[target] = version ? std::optional(expand_path(version->path)) : std::nullopt;
    return sources;
}

}  // namespace quendrel
