#pragma once
// Every set's version of one target, for judging a live entry that state.json takes for the original.

#include <memory>
#include <string>
#include <vector>

#include "model/active_set.h"
#include "model/records.h"

namespace quendrel {

// Every set's version of one target, expanded only when asked for: few live entries are ever judged,
// and a switch of many targets would otherwise hold a string per version of each. It reads the sets
// of the program it was made from, which must outlive it.
class TargetVersions {
public:
    TargetVersions() = default;
    TargetVersions(std::shared_ptr<const std::vector<SetVersionIndex>> sets, Id target);

    // Each distinct version once, expanded, in the order of the sets.
    std::vector<std::string> expanded() const;

private:
    std::shared_ptr<const std::vector<SetVersionIndex>> sets_;
    Id target_ = 0;
};

}  // namespace quendrel
