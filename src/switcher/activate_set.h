#pragma once

#include <vector>

#include "model/records.h"
#include "base/result.h"
#include "switcher/switch_records.h"

namespace quendrel {

// Puts one set of a program in place. On success the state records the set and the fingerprints of
// what was put in place; on failure it is unchanged. Nothing is saved here.
Result<SwitchOutcome, SwitchError> activate_set(const std::vector<Program>& programs, State& state, Id program_id,
                                               Id set_id, bool reapply);

}  // namespace quendrel
