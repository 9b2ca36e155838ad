#pragma once
// Comparing paths as the file system does: "/" separates, case matters, a trailing "/" does not.

#include <filesystem>
#include <string>

namespace quendrel {

// The path's bytes without trailing slashes, except for "/" itself: names that are not UTF-8 compare
// by their bytes, as the file system tells them apart.
std::string normalize_for_compare(const std::filesystem::path& path);

bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether one path is the other or lies inside it.
bool paths_overlap(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace quendrel
