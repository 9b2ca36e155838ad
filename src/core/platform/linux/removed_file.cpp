/*
 * Recovers a /proc link's former name by cutting the kernel's " (deleted)" suffix; text that lacks
 * that suffix gives nothing.
 */
#include "platform/linux/removed_file.h"

namespace quendrel {

std::optional<std::string> name_before_removal(std::string_view link_text) {
    constexpr std::string_view removed_marker = " (deleted)";  // what the kernel appends
    if (!link_text.ends_with(removed_marker)) return std::nullopt;
    return std::string(link_text.substr(0, link_text.size() - removed_marker.size()));
}

}  // namespace quendrel
