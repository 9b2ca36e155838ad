#pragma once

#include <vector>

#include "model/records.h"
#include "base/result.h"
#include "switcher/switch_records.h"
#include "switcher/switch_session.h"

namespace quendrel {

// Puts one set of a program in place (through switch_and_record). On success the state records the
// set and the fingerprints of what was put in place, and state.json is saved; on failure both are
// unchanged (but for what `before_placing` did to them).
Result<SwitchOutcome, SwitchError> activate_set(const SwitchSession& session, const std::vector<Program>& programs,
                                               State& state, Id program_id, Id set_id, bool reapply,
                                               const BeforePlacing& before_placing = {});

}  // namespace quendrel
