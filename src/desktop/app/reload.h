#pragma once
// Taking over a state.json that another process (the command line) has written.

#include <vector>

#include "base/ui_language.h"
#include "app/app_status.h"
#include "model/records.h"

namespace quendrel {

// Replaces `state` by `reloaded`. The status names the last program, in configuration order, whose
// active set changed; with no change a failure status becomes "Status updated" and a success stays.
void take_reloaded_state(UiLanguage language, const std::vector<Program>& programs, State& state, AppStatus& status,
                         State reloaded);

}  // namespace quendrel
