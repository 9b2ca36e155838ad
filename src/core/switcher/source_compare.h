#pragma once
// Whether two sources name the same file: compared name by name, so that repeated or trailing "/" and
// "." names make no difference; case does.

#include <optional>
#include <string>
#include <string_view>

namespace quendrel {

bool same_path_by_components(std::string_view a, std::string_view b);

// Both absent, or both present and the same path.
bool same_source(const std::optional<std::string>& a, const std::optional<std::string>& b);

}  // namespace quendrel
