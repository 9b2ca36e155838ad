#pragma once
// Ids as users and menu items write them.

#include <optional>
#include <string_view>

#include "model/records.h"

namespace quendrel {

// An optional "+", then one or more decimal digits and nothing else, at most 4294967295.
std::optional<Id> parse_decimal_id(std::string_view text);

}  // namespace quendrel
