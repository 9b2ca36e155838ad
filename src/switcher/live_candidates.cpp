/*
 * Finds the program once, keeps a shared ProgramVersions and its target ids sorted for binary
 * search; an unknown program id leaves an empty object whose live_unknown is false.
 */
#include "switcher/live_candidates.h"

#include <algorithm>

#include "model/find_by_id.h"

namespace quendrel {

LiveCandidates::LiveCandidates(const std::vector<Program>& programs, Id program_id, const State& state) {
    const Program* program = find_by_id(programs, program_id);
    if (program == nullptr) return;
    const auto recorded = state.active.find(program_id);
    // Unknown when the state came from an unusable file, or records an active set id the program
    // no longer has.
    live_unknown_ = state.from_unusable_file ||
                    (recorded != state.active.end() && find_by_id(program->sets, recorded->second) == nullptr);
    versions_ = std::make_shared<const ProgramVersions>(*program);
    targets_.reserve(program->targets.size());
    for (const Target& target : program->targets) targets_.push_back(target.id);
    std::ranges::sort(targets_);
}

TargetVersions LiveCandidates::set_versions(Id target) const {
    if (!std::ranges::binary_search(targets_, target)) return {};
    return TargetVersions(versions_, target);
}

}  // namespace quendrel
