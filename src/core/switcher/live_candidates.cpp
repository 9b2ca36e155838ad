/*
 * Collects, for one program, its target ids and the fingerprints state.json recorded for them into
 * sorted vectors, so the lookups below can binary search them. A program that is not found leaves
 * everything empty, so known() is false and every lookup answers none.
 */
#include "switcher/live_candidates.h"

#include <algorithm>

#include "model/find_by_id.h"

namespace quendrel {

LiveCandidates::LiveCandidates(const std::vector<Program>& programs, Id program_id, const State& state,
                               const UserFolders& user) {
    const Program* program = find_by_id(programs, program_id);
    if (program == nullptr) return;
    const auto named = state.active.find(program_id);
    // A program with no active entry is not unknown; only an unusable state file or a named set
    // the program lacks makes it so.
    live_unknown_ = state.from_unusable_file ||
                    (named != state.active.end() && find_by_id(program->sets, named->second) == nullptr);
    versions_ = std::make_shared<const ProgramVersions>(*program, user);
    targets_.reserve(program->targets.size());
    for (const Target& target : program->targets) {
        targets_.push_back(target.id);
        if (const auto found = state.applied.find(target.id); found != state.applied.end())
            recorded_.push_back(*found);
    }
    // Both sorts are what the binary_search and lower_bound lookups below rely on.
    std::ranges::sort(targets_);
    std::ranges::sort(recorded_);
}

TargetVersions LiveCandidates::set_versions(Id target) const {
    if (!std::ranges::binary_search(targets_, target)) return {};
    return TargetVersions(versions_, target);
}

std::optional<Fingerprint> LiveCandidates::recorded(Id target) const {
    const auto found = std::ranges::lower_bound(recorded_, target, {}, &std::pair<Id, Fingerprint>::first);
    if (found == recorded_.end() || found->first != target) return std::nullopt;
    return found->second;
}

}  // namespace quendrel
