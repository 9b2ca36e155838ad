#pragma once
// Text rules of the tray: menu labels show "&" literally, the tooltip fits the notification area.

#include <string>
#include <string_view>

namespace quendrel {

// Every "&" doubled, so the menu shows it instead of underlining the next character.
std::string escape_menu_label(std::string_view text);

// At most 127 UTF-16 units: a longer text keeps whole characters up to 126 units and ends in "…".
std::string fit_tooltip(std::string_view utf8);

}  // namespace quendrel
