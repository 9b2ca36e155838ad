#pragma once
// The folder of a set's file, where a copy-back puts the live copy beside the set's file and swaps the
// two, and what it leaves there: the helper that holds the copy until the swap and the set's own file
// after it.

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/ui_language.h"
#include "platform/file_ops.h"
#include "switcher/copy_back_record.h"
#include "switcher/folder_trust.h"

namespace quendrel {

// The folder, reached by a walk from "/" as a switch reaches a target's folder (trusted_walk.h);
// nothing when it does not exist. A link on the way that others could swap ends it with a refusal.
Result<std::optional<FolderHandle>, std::string> reach_set_folder(FolderOps& ops, FolderTrust& trust,
                                                                  UiLanguage language,
                                                                  const std::filesystem::path& folder);

// Refuses the open folder `open` (described by `folder`) when others could swap its entry `entry` (a
// folder others can write, unless it is sticky and the entry is the user's or missing).
Status<std::string> check_set_folder(FolderTrust& trust, UiLanguage language, const std::filesystem::path& folder_path,
                                     const OpenFolder& open, const EntryInfo& folder, const EntryInfo& entry);

// What the helper holds: the live copy (not yet swapped, or swapped back), the set's own file that the
// swap put there, or, after a crash, either.
enum class HelperHolds { TheCopy, TheSetFile, NotKnown };

// Whether the helper, found in `folder` as `helper`, holds the set's own file and that is to be kept: it
// changed since it was applied, or (seen by the copy-back itself, which knows it swapped) it was
// replaced while the copy-back ran. The set's file is known as entry_identity.h tells; one that
// cannot be told is kept.
bool helper_to_keep(FolderOps& ops, const OpenFolder& folder, const EntryInfo& helper, const CopyBackRecord& record,
                    HelperHolds holds);

// Keeps the helper under the record's kept name, "-2", "-3", ... added where that is taken, and answers
// the name it now has. The caller flushes the folder.
IoResult<std::string> keep_helper(FolderOps& ops, const OpenFolder& folder, const CopyBackRecord& record);

// Removes the helper, a file or a whole folder. The caller flushes the folder.
IoStatus remove_helper(FolderOps& ops, const OpenFolder& folder, const CopyBackRecord& record);

// Says where the set's own file was kept, and why.
std::string kept_note(UiLanguage language, const CopyBackRecord& record, const std::filesystem::path& kept);

}  // namespace quendrel
