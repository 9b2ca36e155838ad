#pragma once
// Settling what an interrupted switch left: a switch that had put every item in place is finished
// (its helpers cleared, state.json written); any other is undone to exactly the files before it.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "model/records.h"
#include "platform/core_context.h"

namespace quendrel {

// What was done, worded for the user (nothing when no journal was found). A journal that is damaged, or
// names anything but the targets of config.json's programs and their helpers (with `only_program`:
// of that program), is kept under another name with nothing changed, and the error text names it. The
// folders it names are reached and locked as a switch reaches and locks them.
Result<std::vector<std::string>> recover_interrupted_switch(const CoreContext& core,
                                                            std::optional<Id> only_program = std::nullopt);

}  // namespace quendrel
