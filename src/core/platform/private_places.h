#pragma once
// Where a run makes an entry for another owner, it makes it first in a private place of its own beside
// the entry's name (".quendrel-making-<process>-<n>") and then moves it there. A run cut short in
// between leaves that place behind.

#include <filesystem>

namespace quendrel {

// Clears what runs that ended left of their private places in `folder`: a run as root empties and removes
// its places only in a folder that no one else can change, and clears none in a folder another user can
// (who could have given a folder of root's a place's name); any other run removes only empty places.
// Places of runs still going, and anything else, stay.
void clear_left_private_places(const std::filesystem::path& folder);

}  // namespace quendrel
