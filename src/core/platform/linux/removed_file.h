#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendrel {

// The name a /proc link gave its file before the file was removed or replaced ("/usr/bin/x (deleted)"
// gives "/usr/bin/x"); nothing when the text carries no such mark.
std::optional<std::string> name_before_removal(std::string_view link_text);

}  // namespace quendrel
