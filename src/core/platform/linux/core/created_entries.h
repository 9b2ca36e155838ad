#pragma once
// What the file operations make, and whom it goes to. An entry gets its owner and mode before anyone
// else can reach it: a file through the descriptor that made it; a folder, link, FIFO or socket, which
// no descriptor makes, where only this process can act. Root never changes an entry by name in a folder
// that another user can change: that user could put a file of root's at the name first, and root would
// give it away.

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>

#include "platform/file_ops.h"
#include "platform/linux/core/descriptors.h"

namespace quendrel {

// Whom an entry made in `folder` goes to: `asked`, else, where the file operations give what they make
// away, the owner and group of the folder; nothing when it stays the maker's.
std::optional<NewOwner> owner_for(CreatedEntryOwner rule, int folder, const GivenOwner& asked);

// Gives the entry open as `entry` to `owner`. Only for a descriptor that made the entry, or that was
// opened on it where only this process can act. Answers whether it now has that owner.
bool give(int entry, const NewOwner& owner);

// Makes the folder `name` in `folder` with `mode` and answers it held open: the folder made, given to
// `owner`, whatever is put at its name later.
IoResult<Fd> make_folder_at(int folder, const char* name, mode_t mode, const std::optional<NewOwner>& owner);

// Makes a link, FIFO or socket with `make` (which makes it at the folder and name it is given, answering
// as the system call does), given to `owner` and then, where the owner keeps them and `special_mode` has
// any, its special bits set. EEXIST when anything is at the name. Answers what `look` (which looks at
// the entry at a folder and name) saw of it where it was made: where no one else acts, or could have
// put anything at its name.
using MakeEntry = std::function<int(int folder, const char* name)>;
using LookAtEntry = std::function<IoResult<EntryInfo>(int folder, const char* name)>;
IoResult<EntryInfo> make_entry_at(int folder, const char* name, const MakeEntry& make,
                                  const std::optional<NewOwner>& owner, std::optional<mode_t> special_mode,
                                  const LookAtEntry& look);

// Makes the file `name` in `folder`, mode 0600, where nothing is, and answers it opened for reading:
// given to `owner`, in a private place first where that is needed.
IoResult<Fd> make_file_at(int folder, const char* name, const std::optional<NewOwner>& owner);

// Puts a new file in place of the entry at `name` in `folder` that `expected` describes (device and
// inode): made as make_file_at makes it, handed to `prepare` (which may lock it), then swapped with the
// entry at the name in one step. What was swapped out goes; when it was not the expected entry (the name
// changed hands since it was looked at), the two are swapped back, the new file goes, and the answer is
// EAGAIN. EINVAL where the file system cannot swap.
IoResult<Fd> swap_in_file_at(int folder, const char* name, const std::optional<NewOwner>& owner,
                             const struct stat& expected, const std::function<void(int)>& prepare);

// clear_left_private_places (platform/private_places.h) of the open folder.
void clear_left_private_places(int folder);

}  // namespace quendrel
