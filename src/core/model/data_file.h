#pragma once
// Reading a data file and moving a corrupted one aside.

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"
#include "platform/core_context.h"

namespace quendrel {

// The file's text; nothing when it does not exist. Any other failure, and text that is not UTF-8, gives
// the worded error "Could not read {path}: {reason}".
Result<std::optional<std::string>> read_data_file(FileOps& files, UiLanguage language,
                                                  const std::filesystem::path& path);

// Renames a file that could not be parsed to its broken_file_name. Gives the warning that says where it
// went, or the error when it could not be moved.
Result<std::string> move_aside_corrupted(const CoreContext& core, const std::filesystem::path& path,
                                         const std::string& parse_error);

// "{path}.broken-YYYYMMDD-HHMMSS" in local time; when a file of that name exists, "-2", "-3", ... is added.
std::filesystem::path broken_file_name(const CoreContext& core, const std::filesystem::path& path);

}  // namespace quendrel
