#include "switcher/live_candidates.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "model/active_set.h"
#include "model/find_by_id.h"

namespace quendrel {

std::vector<SwitchItem> with_live_candidates(std::vector<SwitchItem> items, const std::vector<Program>& programs,
                                             Id program_id, const State& state) {
    const Program* program = find_by_id(programs, program_id);
    if (program == nullptr) return items;
    const auto recorded = state.active.find(program_id);
    const bool unknown = state.from_unusable_file ||
                         (recorded != state.active.end() && find_by_id(program->sets, recorded->second) == nullptr);
    // One index per set, shared by every item: the versions are looked up only for the few live
    // entries that are judged.
    auto sets = std::make_shared<std::vector<SetVersionIndex>>();
    sets->reserve(program->sets.size());
    for (const ConfigSet& set : program->sets) sets->emplace_back(*program, set.id);
    // Only the program's own targets have set versions.
    std::vector<Id> targets;
    targets.reserve(program->targets.size());
    for (const Target& target : program->targets) targets.push_back(target.id);
    std::ranges::sort(targets);
    for (SwitchItem& item : items) {
        item.live_unknown = unknown;
        if (std::ranges::binary_search(targets, item.target_id)) item.set_versions = TargetVersions(sets, item.target_id);
    }
    return items;
}

}  // namespace quendrel
