#pragma once
// What a live entry that state.json takes for the original may be instead: state.json can be stale
// (restored from an old copy), missing or unusable while a set is live.

#include <vector>

#include "model/records.h"
#include "switcher/switch_records.h"

namespace quendrel {

// The items with every set's version of their target, and with whether state.json can say what is
// live for the program at all: not when it was missing or unusable, or names a set the program lacks.
std::vector<SwitchItem> with_live_candidates(std::vector<SwitchItem> items, const std::vector<Program>& programs,
                                             Id program_id, const State& state);

}  // namespace quendrel
