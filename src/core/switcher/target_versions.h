#pragma once
// Every set's version of one target, for judging a live entry that state.json takes for the original.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/active_set.h"
#include "model/records.h"
#include "platform/user_folders.h"

namespace quendrel {

// The versions of every set of one program, indexed only when the first live entry is judged: few
// switches judge any, and an index of sets of many targets would take room all through the switch.
// The judging may run on a thread of its own. It reads the sets of the program it was made from,
// and the user's folders it expands them with, which must outlive it.
class ProgramVersions {
public:
    ProgramVersions(const Program& program, const UserFolders& user) : program_(program), user_(user) {}

    // Each distinct version of the target once, expanded, in the order of the sets.
    std::vector<std::string> expanded(Id target) const;

private:
    const Program& program_;
    const UserFolders& user_;
    mutable std::once_flag indexed_;
    mutable std::vector<SetVersionIndex> sets_;
};

// Every set's version of one target, expanded only when asked for: a switch of many targets would
// otherwise hold a string per version of each.
class TargetVersions {
public:
    TargetVersions() = default;
    TargetVersions(std::shared_ptr<const ProgramVersions> versions, Id target);

    // Each distinct version once, expanded, in the order of the sets.
    std::vector<std::string> expanded() const;

private:
    std::shared_ptr<const ProgramVersions> versions_;
    Id target_ = 0;
};

}  // namespace quendrel
