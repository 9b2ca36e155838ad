#pragma once
// The ids of the tray menu's items: the fixed ones and "activate:<program id>:<set id>".

#include <optional>
#include <string>
#include <string_view>

#include "model/records.h"

namespace quendrel {

inline constexpr std::string_view menu_id_open = "open";
inline constexpr std::string_view menu_id_help = "help";
inline constexpr std::string_view menu_id_about = "about";
inline constexpr std::string_view menu_id_quit = "quit";
// The title lines are never dispatched; their ids match no handler.
inline constexpr std::string_view menu_id_title = "title";
inline constexpr std::string_view menu_id_configs = "configs";

struct SetRef {
    Id program = 0;
    Id set = 0;
    bool operator==(const SetRef&) const = default;
};

std::string activate_item_id(SetRef ref);

// The program and set of an "activate:" id; absent for any other id or a malformed one.
std::optional<SetRef> parse_activate_item_id(std::string_view id);

}  // namespace quendrel
