#pragma once
// Which set of a program is live, and which version each target gets from a set.

#include <filesystem>
#include <map>
#include <optional>

#include "model/records.h"

namespace quendrel {

// The recorded set when it still exists, else the first (Default) set; 0 for a program without sets.
Id active_set_of(const State& state, const Program& program);

// Records the program's active set; the Default set is recorded by having no entry.
void set_active(State& state, const Program& program, Id set_id);

// For every target of the program: the set's version for it as the set stores it, or none when the
// target keeps its original (always so for the Default set and for an unknown set).
std::map<Id, const Alternative*> set_versions(const Program& program, Id set_id);

// The same, each version's path expanded.
std::map<Id, std::optional<std::filesystem::path>> set_sources(const Program& program, Id set_id);

}  // namespace quendrel
