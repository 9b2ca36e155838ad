/*
 * Doubles each "&" in a menu label, so "A&B" becomes "A&&B" and shows one ampersand.
 */
#include "tray/tray_text.h"

namespace quendrel {

std::string escape_menu_label(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        escaped += c;
        if (c == '&') escaped += '&';
    }
    return escaped;
}

}  // namespace quendrel
