#pragma once
// Changing a program's targets or sets while one of its sets may be live, so that the live files
// stay what the changed program's active set says.

#include <functional>
#include <string>
#include <vector>

#include "model/records.h"
#include "base/result.h"
#include "platform/core_context.h"
#include "switcher/switch_records.h"

namespace quendrel {

using ProgramChange = std::function<void(Program&)>;

// Switches the items of one program's targets and records the outcome in the state: the fingerprints
// of what was put in place, and `active_after` as the program's active set.
using ProgramSwitch = std::function<Result<SwitchOutcome, SwitchError>(
    State& state, const std::vector<SwitchItem>& items, const Program& program, Id active_after)>;

// Puts the targets in `restore` back to their originals, applies `change` to the program, then puts
// the changed program's active set in place. Fails only when the program is gone or putting the
// originals back fails; then nothing has changed. What goes wrong later comes back as notes: the
// targets go back to their originals (their live edits copied into the set's files first) and the
// first set becomes active; when even that fails, the set whose files are live stays recorded. Every
// switch goes through `run_switch`; the records in the data folder tell which live files were edited.
Result<std::vector<std::string>, SwitchError> change_program(const CoreContext& core,
                                                             std::vector<Program>& programs, State& state,
                                                             Id program_id, const std::vector<Id>& restore,
                                                             const ProgramChange& change,
                                                             const ProgramSwitch& run_switch);

}  // namespace quendrel
