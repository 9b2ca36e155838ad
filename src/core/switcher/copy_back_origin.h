#pragma once
// Whether what is live at a target came from the set's file that a copy-back would replace: only then
// does the edit go into that file without keeping what the file held. A state.json older than the
// files (restored from a backup, or synced from elsewhere) takes another set's copy for this one's, and
// an edit saved as a new file cannot be told from such a copy.

#include <filesystem>

#include "platform/clock.h"
#include "platform/file_ops.h"
#include "switcher/fingerprint_records.h"

namespace quendrel {

// Whether the live target is the copy a switch made of the set's file, changed since: the data
// folder's record of the copy last put at `live` holds the files `set_file` holds now, and the live
// target still holds one of them, the very file the copy made (the same inode on the same file system,
// made no later than it was recorded: an inode number is used again once its file is gone). Anything
// that cannot be read shows nothing.
bool copied_from_set_file(FileOps& files, const FingerprintRecords& records, const Clock& clock,
                          const std::filesystem::path& live, const std::filesystem::path& set_file);

}  // namespace quendrel
