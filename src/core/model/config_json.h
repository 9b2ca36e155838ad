#pragma once
// config.json: the records as text and back.

#include <string>
#include <string_view>

#include "model/records.h"
#include "base/result.h"

namespace quendrel {

// Two-space indented, "\n" line ends, no line feed after the final brace.
std::string serialize_config(const Config& config);

// The records as read, no check or migration; the error is the reader's text with " at line L column C".
Result<Config> parse_config(std::string_view text);

}  // namespace quendrel
