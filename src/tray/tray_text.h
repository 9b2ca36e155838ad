#pragma once
// Menu labels show "&" literally instead of underlining the next character.

#include <string>
#include <string_view>

namespace quendrel {

// Every "&" doubled.
std::string escape_menu_label(std::string_view text);

}  // namespace quendrel
