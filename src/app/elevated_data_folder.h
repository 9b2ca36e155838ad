#pragma once
// The data folder an elevated run works in: the user's own, reached as a switch reaches a target's
// folder and held open, so that nothing swapped on the way later sends its data files anywhere else.

#include <filesystem>
#include <string>

#include "base/result.h"
#include "base/ui_language.h"
#include "platform/file_ops.h"

namespace quendrel {

// The folder, held; or why it may not be used, worded for the user.
Result<FolderHandle, std::string> hold_elevated_data_folder(FolderOps& ops, UiLanguage language,
                                                            const std::filesystem::path& folder);

}  // namespace quendrel
