#pragma once
// Whether two sources name the same file: compared name by name, so that repeated or trailing "/" and
// "." names make no difference; case does.

#include <filesystem>
#include <optional>

namespace quendrel {

bool same_path_by_components(const std::filesystem::path& a, const std::filesystem::path& b);

// Both absent, or both present and the same path.
bool same_source(const std::optional<std::filesystem::path>& a, const std::optional<std::filesystem::path>& b);

}  // namespace quendrel
