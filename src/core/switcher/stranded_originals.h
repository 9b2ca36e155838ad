#pragma once
// Where a switch cut short may have left an original that no later switch finds: a helper of a switch
// under way beside a target that has neither a backup nor a marker (the switch was the first of the
// target), where the target's live entry holds one of its set versions and so may be the copy put in
// place; or the previous backup moved aside with no backup in its place. A journal that cannot be
// carried out is set aside only where there is none: later switches then take the files as they are
// (an original live, a set version found live), and the Default set gives every original back.
//
// Otherwise no helper a switch left is such a place: a staged copy beside a live entry that is no set
// version was never put in place (the live entry is the original, the copy being whole or not), a
// set version moved aside is one, and a superseded marker is empty: they can go.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "model/records.h"
#include "platform/core_context.h"

namespace quendrel {

struct LeftHelpers {
    std::vector<std::filesystem::path> stranded;  // where an original may be
    std::vector<std::filesystem::path> copies;    // the other helpers of a switch under way
};

// Those beside the targets of config.json's programs, or with `only_program` of that program's,
// looked at where the paths lead, changing nothing. With `live_changed`, the files have changed since
// the switch, and what a live entry holds tells nothing: a staged copy or set version moved aside may
// then hold an original too. An error names what could not be looked at.
Result<LeftHelpers> stranded_originals(const CoreContext& core, const std::vector<Program>& programs,
                                       std::optional<Id> only_program, bool live_changed);

// Removes the copies, each in its managed folder reached and locked as a switch reaches and locks it.
// Answers one line for each that could not be removed.
std::vector<std::string> remove_copies(const CoreContext& core, const std::vector<std::filesystem::path>& copies);

}  // namespace quendrel
