#include "tray/tray_text.h"

#include <cstddef>

namespace quendrel {
namespace {

constexpr std::size_t tooltip_max_units = 127;

// Length in bytes of the UTF-8 sequence that starts with `lead`.
std::size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Characters beyond U+FFFF (four UTF-8 bytes) take two UTF-16 units.
std::size_t utf16_units(std::size_t sequence_bytes) { return sequence_bytes == 4 ? 2 : 1; }

}  // namespace

std::string escape_menu_label(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        escaped += c;
        if (c == '&') escaped += '&';
    }
    return escaped;
}

std::string fit_tooltip(std::string_view utf8) {
    std::size_t total = 0;
    std::size_t cut_at = 0;  // bytes of the longest prefix that fits with the ellipsis
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t bytes = sequence_length(static_cast<unsigned char>(utf8[i]));
        total += utf16_units(bytes);
        if (total <= tooltip_max_units - 1) cut_at = i + bytes;
        i += bytes;
    }
    if (total <= tooltip_max_units) return std::string(utf8);
    return std::string(utf8.substr(0, cut_at)) + "\u2026";
}

}  // namespace quendrel
