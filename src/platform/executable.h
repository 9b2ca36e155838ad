#pragma once
// Where the running program lives.

#include <filesystem>
#include <optional>

namespace quendrel {

// The absolute path of the running executable; nothing when the system cannot say. When the file was
// replaced while the program runs, the path of the file now installed there; when it was removed and
// nothing took its place, nothing.
std::optional<std::filesystem::path> executable_path();

}  // namespace quendrel
