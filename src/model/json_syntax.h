#pragma once
// Where a text is no JSON, and nlohmann's words for why.

#include <optional>
#include <string_view>

#include "model/json_cursor.h"

namespace quendrel {

// The first syntax error of `text`; nothing when it is one JSON value.
std::optional<JsonError> json_syntax_error(std::string_view text);

}  // namespace quendrel
