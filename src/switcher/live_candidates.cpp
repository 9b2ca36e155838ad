#include "switcher/live_candidates.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "model/find_by_id.h"

namespace quendrel {

std::vector<SwitchItem> with_live_candidates(std::vector<SwitchItem> items, const std::vector<Program>& programs,
                                             Id program_id, const State& state) {
    const Program* program = find_by_id(programs, program_id);
    if (program == nullptr) return items;
    const auto recorded = state.active.find(program_id);
    const bool unknown = state.from_unusable_file ||
                         (recorded != state.active.end() && find_by_id(program->sets, recorded->second) == nullptr);
    // Shared by every item: the versions are looked up only for the few live entries that are judged.
    const auto versions = std::make_shared<const ProgramVersions>(*program);
    // Only the program's own targets have set versions.
    std::vector<Id> targets;
    targets.reserve(program->targets.size());
    for (const Target& target : program->targets) targets.push_back(target.id);
    std::ranges::sort(targets);
    for (SwitchItem& item : items) {
        item.live_unknown = unknown;
        if (std::ranges::binary_search(targets, item.target_id)) item.set_versions = TargetVersions(versions, item.target_id);
    }
    return items;
}

}  // namespace quendrel
