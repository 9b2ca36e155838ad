#pragma once
// Short texts of a path for the settings window.

#include <filesystem>
#include <string>

#include "platform/user_folders.h"

namespace quendrel {

// The stored form of the path's parent folder; empty when the path has none.
std::string display_parent(const UserFolders& user, const std::filesystem::path& path);

// The path's last name; empty when it has none.
std::string display_file_name(const std::filesystem::path& path);

}  // namespace quendrel
