#pragma once
// Settling what an interrupted switch left: a switch that had put every item in place is finished
// (its helpers cleared, state.json written); any other is undone to exactly the files before it.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "model/records.h"
#include "platform/core_context.h"

namespace quendrel {

// What was done, worded for the user (nothing when no journal was found). The journal is looked for
// where the journals are (CoreContext::journals). One that names anything but the targets of
// config.json's programs and their helpers (with `only_program`: of that program), or is damaged
// while no helper of a switch under way lies beside those targets, is kept under another name beside
// the data files with nothing changed, and the error text names it. Anything else that keeps the
// switch from being settled now (a file or folder that cannot be read or changed, config.json that
// cannot be read, files that match no point of its plan, a damaged journal beside a switch's helpers)
// is an error that names it, and the journal stays where it is for the next start: a failure never
// ends the journal's life, and no switch reports success over one half made. The folders it names are
// reached and locked as a switch reaches and locks them, waiting at most `lock_wait` for another switch
// there.
Result<std::vector<std::string>> recover_interrupted_switch(const CoreContext& core, std::chrono::milliseconds lock_wait,
                                                            std::optional<Id> only_program = std::nullopt);

}  // namespace quendrel
