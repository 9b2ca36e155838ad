#pragma once
// Where the running program lives.

#include <filesystem>
#include <optional>

namespace quendrel {

// The absolute path of the running executable; nothing when the system cannot say.
std::optional<std::filesystem::path> executable_path();

}  // namespace quendrel
