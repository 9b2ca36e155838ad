#pragma once
// Comparing paths as the file system does: "/" separates, case matters, a trailing "/" does not.

#include <filesystem>
#include <string>

namespace quendrel {

// The path as UTF-8 text (U+FFFD for invalid bytes) without trailing slashes, except for "/" itself.
std::string normalize_for_compare(const std::filesystem::path& path);

bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether one path is the other or lies inside it.
bool paths_overlap(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace quendrel
