#include "tray/menu_ids.h"

#include "model/decimal_id.h"

namespace quendrel {
namespace {
constexpr std::string_view activate_prefix = "activate:";
}

std::string activate_item_id(SetRef ref) {
    return std::string(activate_prefix) + std::to_string(ref.program) + ":" + std::to_string(ref.set);
}

std::optional<SetRef> parse_activate_item_id(std::string_view id) {
    if (!id.starts_with(activate_prefix)) return std::nullopt;
    id.remove_prefix(activate_prefix.size());
    const auto colon = id.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // A further ":" in the set part is no digit, so the set id is refused.
    const auto program = parse_decimal_id(id.substr(0, colon));
    const auto set = parse_decimal_id(id.substr(colon + 1));
    if (!program || !set) return std::nullopt;
    return SetRef{*program, *set};
}

}  // namespace quendrel
