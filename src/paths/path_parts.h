#pragma once
// The parent and the last name of a path, a trailing "/" ignored ("/a/b/" has parent "/a" and name "b").

#include <filesystem>

namespace quendrel {

std::filesystem::path parent_of(const std::filesystem::path& path);  // empty when there is none
std::filesystem::path name_of(const std::filesystem::path& path);    // empty when there is none

}  // namespace quendrel
