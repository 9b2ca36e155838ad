#pragma once
// Settling what an interrupted switch left: a switch that had put every item in place is finished
// (its helpers cleared, state.json written); any other is undone to exactly the files before it.

#include <string>
#include <vector>

#include <optional>

#include "base/result.h"
#include "model/records.h"

namespace quendrel {

// What was done, worded for the user (nothing when no journal was found). When the journal cannot be
// used, it is kept under another name, nothing is deleted, and the error text names it. The folders it
// names are reached and locked as a switch reaches and locks them. An elevated run started for
// `elevated_program` carries out only a journal whose every step stays with that program's targets.
Result<std::vector<std::string>> recover_interrupted_switch(std::optional<Id> elevated_program = std::nullopt);

}  // namespace quendrel
