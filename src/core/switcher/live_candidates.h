#pragma once
// What a live entry may be, where state.json can be wrong about it: state.json can be stale (restored
// from an old copy), missing or unusable while a set is live.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/records.h"
#include "switcher/target_versions.h"

namespace quendrel {

// For the items of a switch of one program: whether state.json can say what is live for the program
// at all (not when it was missing or unusable, or names a set the program lacks), what it recorded of
// the set versions it names as live, and every set's version of each of its targets. Held once for the
// switch: few items are ever judged. Reads the programs it was made from, which must outlive it.
class LiveCandidates {
public:
    LiveCandidates() = default;
    // `user` must outlive it, as the programs must.
    LiveCandidates(const std::vector<Program>& programs, Id program_id, const State& state, const UserFolders& user);

    // Whether the switch is of a program that the candidates were made from: nothing else can be
    // compared with what is live.
    bool known() const { return versions_ != nullptr; }
    bool live_unknown() const { return live_unknown_; }
    // None for a target that is not the program's.
    TargetVersions set_versions(Id target) const;
    // The fingerprint state.json recorded of the set version it names as live at the target, taken
    // when a switch put it there or edits were copied back; none where it recorded none.
    std::optional<Fingerprint> recorded(Id target) const;

private:
    std::shared_ptr<const ProgramVersions> versions_;
    std::vector<Id> targets_;  // the program's, sorted
    std::vector<std::pair<Id, Fingerprint>> recorded_;  // of the program's targets, sorted
    bool live_unknown_ = false;
};

}  // namespace quendrel
