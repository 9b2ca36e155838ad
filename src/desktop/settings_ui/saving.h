#pragma once
// Saving after a change made from the settings window.

#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/app_state.h"

namespace quendrel {

// Saves everything and returns the failures. When saving fails the status reports the failure
// instead of the success the change had set: the change is not on disk.
std::vector<std::string> save_and_report(AppContext& context, AppState& app);

}  // namespace quendrel
