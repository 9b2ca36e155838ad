#pragma once
// What a live entry that state.json takes for the original may be instead: state.json can be stale
// (restored from an old copy), missing or unusable while a set is live.

#include <memory>
#include <vector>

#include "model/records.h"
#include "switcher/target_versions.h"

namespace quendrel {

// For the items of a switch of one program: whether state.json can say what is live for the program
// at all (not when it was missing or unusable, or names a set the program lacks), and every set's
// version of each of its targets. Held once for the switch: few items are ever judged. Reads the
// programs it was made from, which must outlive it.
class LiveCandidates {
public:
    LiveCandidates() = default;
    LiveCandidates(const std::vector<Program>& programs, Id program_id, const State& state);

    bool live_unknown() const { return live_unknown_; }
    // None for a target that is not the program's.
    TargetVersions set_versions(Id target) const;

private:
    std::shared_ptr<const ProgramVersions> versions_;
    std::vector<Id> targets_;  // the program's, sorted
    bool live_unknown_ = false;
};

}  // namespace quendrel
