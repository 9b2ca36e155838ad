#pragma once
// state.json: the state as text and back.

#include <string>
#include <string_view>

#include "model/records.h"
#include "base/result.h"

namespace quendrel {

std::string serialize_state(const State& state);

// The error is the reader's text with " at line L column C".
Result<State> parse_state(std::string_view text);

}  // namespace quendrel
