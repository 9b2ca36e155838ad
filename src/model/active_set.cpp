#include "model/active_set.h"

#include <algorithm>

#include "model/find_by_id.h"
#include "paths/stored_path.h"

namespace quendrel {
namespace {

bool is_first_set(const Program& program, Id set_id) {
    return !program.sets.empty() && program.sets.front().id == set_id;
}

const Alternative* first_alternative_for(const ConfigSet& set, Id target_id) {
    auto found = std::find_if(set.files.begin(), set.files.end(),
                              [&](const Alternative& alternative) { return alternative.target == target_id; });
    return found == set.files.end() ? nullptr : &*found;
}

}  // namespace

Id active_set_of(const State& state, const Program& program) {
    if (program.sets.empty()) return 0;
    if (auto entry = state.active.find(program.id); entry != state.active.end() && find_by_id(program.sets, entry->second))
        return entry->second;
    return program.sets.front().id;
}

void set_active(State& state, const Program& program, Id set_id) {
    if (is_first_set(program, set_id))
        state.active.erase(program.id);
    else
        state.active[program.id] = set_id;
}

std::map<Id, std::optional<std::filesystem::path>> set_sources(const Program& program, Id set_id) {
    const ConfigSet* set = is_first_set(program, set_id) ? nullptr : find_by_id(program.sets, set_id);
    std::map<Id, std::optional<std::filesystem::path>> sources;
    for (const Target& target : program.targets) {
        const Alternative* alternative = set ? first_alternative_for(*set, target.id) : nullptr;
        sources[target.id] = alternative ? std::optional(expand_path(alternative->path)) : std::nullopt;
    }
    return sources;
}

}  // namespace quendrel
