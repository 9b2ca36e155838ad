#pragma once
// Settling what an interrupted switch left: a switch that had put every item in place is finished
// (its helpers cleared, state.json written); any other is undone to exactly the files before it.

#include <string>
#include <vector>

#include "base/result.h"

namespace quendrel {

// What was done, worded for the user (nothing when no journal was found). When the journal cannot be
// used, it is kept under another name, nothing is deleted, and the error text names it.
Result<std::vector<std::string>> recover_interrupted_switch();

}  // namespace quendrel
