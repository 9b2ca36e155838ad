#include "model/active_set.h"

#include <unordered_map>

#include "model/find_by_id.h"
#include "paths/stored_path.h"

namespace quendrel {
namespace {

bool is_first_set(const Program& program, Id set_id) {
    return !program.sets.empty() && program.sets.front().id == set_id;
}

// The first of the set's files for each target, found in one pass: a set can have thousands.
std::unordered_map<Id, const Alternative*> first_alternatives(const ConfigSet& set) {
    std::unordered_map<Id, const Alternative*> first;
    for (const Alternative& alternative : set.files) first.try_emplace(alternative.target, &alternative);
    return first;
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
    const auto alternatives = set ? first_alternatives(*set) : std::unordered_map<Id, const Alternative*>{};
    std::map<Id, std::optional<std::filesystem::path>> sources;
    for (const Target& target : program.targets) {
        const auto found = alternatives.find(target.id);
        sources[target.id] =
            found != alternatives.end() ? std::optional(expand_path(found->second->path)) : std::nullopt;
    }
    return sources;
}

}  // namespace quendrel
