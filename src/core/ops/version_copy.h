#pragma once
// A fresh copy of a target's original, made beside it, to serve as a set's version.

#include <filesystem>
#include <string>
#include <string_view>

#include "model/records.h"
#include "base/result.h"
#include "base/ui_language.h"
#include "platform/file_ops.h"
#include "platform/user_folders.h"

namespace quendrel {

// "{stem} ({label}){extension}" for the first copy, "{stem} ({label} {n}){extension}" for the n-th.
std::string copy_name(const std::string& file_name, std::string_view label, int number);

// Copies the original of `target` (its backup while a set's version is live) into the target's folder
// under the first copy name at which nothing exists. The copy is created exclusively, never over
// anything; links inside a folder are copied as links. A failed copy removes only what it created.
Result<std::filesystem::path> copy_original_beside(FileOps& files, UiLanguage language, const UserFolders& user,
                                                   const Program& program, const State& state, const Target& target,
                                                   std::string_view label);

}  // namespace quendrel
