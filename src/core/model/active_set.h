#pragma once
// Which set of a program is live, and which version each target gets from a set.

#include <vector>

#include "model/records.h"

namespace quendrel {

// A program's Default set is its first: it stands for the originals. Every program kept has one.
const ConfigSet& default_set_of(const Program& program);
// Whether `set_id` names the program's Default set; false for a program without sets.
bool is_default_set(const Program& program, Id set_id);

// The recorded set when it still exists, else the Default set; 0 for a program without sets.
Id active_set_of(const State& state, const Program& program);

// One set's versions as the set stores them, found by target: a set can have thousands.
class SetVersionIndex {
public:
    // Empty for the Default set and for an unknown set: their targets keep their originals.
    SetVersionIndex(const Program& program, Id set_id);

    // The set's version for the target (its first file for it), or none when the target keeps its
    // original.
    const Alternative* version_of(Id target) const;

private:
    std::vector<const Alternative*> by_target_;
};

// For every target of the program, in the program's order: the set's version for it as the set
// stores it, or none when the target keeps its original.
std::vector<const Alternative*> set_versions(const Program& program, Id set_id);

}  // namespace quendrel
