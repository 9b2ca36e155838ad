#pragma once
// The data folder is the user's alone: it belongs to the user, and no one else can write to it (by
// its mode bits or its access list), or it is refused with a message before anything in it is read.
// It is reached as a switch reaches a target's folder, so that no link that others could swap leads
// there.

#include <filesystem>
#include <string>

#include "base/result.h"
#include "base/ui_language.h"
#include "platform/file_ops.h"

namespace quendrel {

// The folder of `owner` (the user the run acts for), held; or why it may not be used, worded for the
// user.
Result<FolderHandle, std::string> hold_data_folder(FolderOps& ops, unsigned owner, UiLanguage language,
                                                   const std::filesystem::path& folder);

// The data folder an elevated run was given: a folder of the user it acts for, held as above, so that
// nothing swapped on the way later sends its data files anywhere else. Root changes nothing of it.
Result<FolderHandle, std::string> hold_elevated_data_folder(FolderOps& ops, unsigned owner, UiLanguage language,
                                                            const std::filesystem::path& folder);

// The data folder of a run as the user it works for (relative to the current folder when relative):
// made when missing, with mode 0700; checked as above; then closed to everyone else, the folder to mode
// 0700 and each file in it to its owner alone. Or why it may not be used, worded for the user.
Status<std::string> prepare_data_folder(FileOps& files, unsigned owner, UiLanguage language,
                                        const std::filesystem::path& folder);

}  // namespace quendrel
