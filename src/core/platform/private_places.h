#pragma once
// Where a run makes an entry for another owner, it makes it first in a private place of its own beside
// the entry's name (".quendrel-making-<process>-<n>") and then moves it there. A run cut short in
// between leaves that place behind.

#include <filesystem>

namespace quendrel {

// Clears what runs that ended left of their private places in `folder`: each place of this process's
// user is emptied and removed, and an empty one of anyone else's is removed where this process may.
// Places of runs still going, and anything else, stay.
void clear_left_private_places(const std::filesystem::path& folder);

}  // namespace quendrel
