#pragma once
// Where the running program lives.

#include <filesystem>
#include <optional>

namespace quendrel {

// The absolute path of the running executable, for the autostart entry and the documents beside it;
// nothing when the system cannot say. When the file was replaced while the program runs, the path of
// the file now installed there; when it was removed and nothing took its place, nothing. A run with
// administrator rights never starts what this names: it starts only the file that runs now
// (platform/program_trust.h).
std::optional<std::filesystem::path> executable_path();

}  // namespace quendrel
