#pragma once

#include "model/records.h"
#include "switcher/switch_records.h"

namespace quendrel {

// Records the program's active set as the change says; the Default set by having no entry.
void record_active_set(State& state, const StateChange& change);

}  // namespace quendrel
