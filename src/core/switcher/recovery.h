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

// A program's journal that could not be settled now: it waits under the program's names where the
// journals are, and the program's switches wait with it; the other programs switch meanwhile.
struct WaitingJournal {
    Id program = 0;
    std::string reason;  // worded for the user
};

struct Recovery {
    std::vector<std::string> settled;  // what was done, worded for the user
    std::vector<WaitingJournal> waiting;
};

// Settles the journals found where the journals are (CoreContext::journals): the running switch's and
// those of programs that wait. One that names anything but the targets of config.json's programs and
// their helpers (with `only_program`: of that program), or is damaged while no helper of a switch under
// way lies beside those targets, is kept under another name beside the data files with nothing changed,
// and the text names it. Anything else that keeps a switch from being settled now (a file or folder that
// cannot be read or changed, files that match no point of its plan) leaves its journal waiting for the
// next start under its program's names: a failure never ends the journal's life, and no switch reports
// success over one half made. Both are told as waiting, for the program they concern. The folders a
// journal names are reached and locked as a switch reaches and locks them, waiting at most `lock_wait`
// in all for other switches there. Fails, settling nothing more, where nothing can be judged at all
// (config.json or the folder of the journals cannot be read, a damaged journal names no program), and
// in a run with administrator rights whenever its own journal is not settled.
Result<Recovery> recover_interrupted_switches(const CoreContext& core, std::chrono::milliseconds lock_wait,
                                              std::optional<Id> only_program = std::nullopt);

}  // namespace quendrel
