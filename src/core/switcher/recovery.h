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

// A journal that could not be settled now, and a program whose switches wait for it: the journal waits
// under the names of its program where the journals are (a damaged one, which names no program, under
// those of one of the programs it waits for), and the switches of those programs wait with it; the
// other programs switch meanwhile.
struct WaitingJournal {
    Id program = 0;
    std::string reason;  // worded for the user
};

struct Recovery {
    std::vector<std::string> settled;  // what was done, worded for the user
    std::vector<WaitingJournal> waiting;
};

// Settles the journals found where the journals are (CoreContext::journals): the running switch's and
// those of programs that wait, each from what it records and what is on disk; config.json judges
// nothing a journal names. One that names anything but its targets and their helpers (with
// `only_program`: or is of another program) is kept under another name beside the data files with
// nothing changed, and the text names it. Anything else that keeps a switch from being settled now (a
// target's folder not there, a file or folder that cannot be read or changed, files that match no
// point of its plan) leaves its journal waiting for the next start under its program's names: a
// failure never ends the journal's life, and no switch reports success over one half made. A damaged
// journal that may have left an original beside the targets of config.json's programs waits under
// those programs' names; one that cannot have is kept aside, and said so among what was settled. The
// folders a journal names are reached and locked as a switch reaches and locks them, waiting for other
// switches there until `deadline` at most, the caller's. Fails, settling nothing more, where nothing can
// be judged at all (the folder of the journals cannot be read, a journal cannot be moved from where the
// next switch writes its own, a damaged one lies there while config.json cannot be read), and in a run with administrator rights whenever its own journal is not
// settled.
Result<Recovery> recover_interrupted_switches(const CoreContext& core, std::chrono::steady_clock::time_point deadline,
                                              std::optional<Id> only_program = std::nullopt);

}  // namespace quendrel
