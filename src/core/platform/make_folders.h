#pragma once
// Folders made where they are missing, through the file operations the program was given.

#include <cstdint>
#include <filesystem>

#include "platform/file_ops.h"

namespace quendrel {

// Creates the folder, with the permission bits of `mode`, and every missing parent. An existing folder,
// a link to one, or one that another process made meanwhile is no error; anything else in its place is.
IoStatus make_folders(FileOps& files, const std::filesystem::path& folder, std::uint32_t mode = 0777);

}  // namespace quendrel
