#pragma once
// Lower-casing by Unicode's simple case mapping, for comparing names regardless of case.

#include <string>
#include <string_view>

namespace quendrel {

// The code points of UTF-8 `text`, each lower-cased ("ÄRGER" gives "ärger"); invalid bytes count as
// U+FFFD.
std::u32string unicode_lower(std::string_view text);

}  // namespace quendrel
