/*
 * Parses a decimal id, accepting one leading plus sign and refusing any other character, an empty
 * text and values beyond Id's range.
 */
#include "model/decimal_id.h"

#include <limits>

namespace quendrel {

std::optional<Id> parse_decimal_id(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after every digit in 64 bits, so the arithmetic cannot overflow: "4294967296" is
        // refused at its last digit.
        if (value > std::numeric_limits<Id>::max()) return std::nullopt;
    }
    return static_cast<Id>(value);
}

}  // namespace quendrel
