#include "switcher/live_candidates.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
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
    std::map<Id, std::vector<std::string>> versions;
    for (const ConfigSet& set : program->sets) {
        for (const auto& [target, source] : set_sources(*program, set.id)) {
            if (!source) continue;
            auto& of_target = versions[target];
            if (std::ranges::find(of_target, source->native()) == of_target.end()) of_target.push_back(source->native());
        }
    }
    for (SwitchItem& item : items) {
        item.live_unknown = unknown;
        // Each target is one item's.
        if (const auto found = versions.find(item.target_id); found != versions.end())
            item.set_versions = std::move(found->second);
    }
    return items;
}

}  // namespace quendrel
