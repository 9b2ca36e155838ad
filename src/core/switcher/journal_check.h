#pragma once
// Whether a journal found on disk describes a switch that this program could have made: its steps
// touch nothing but its targets, their helpers in their managed folders and the folders it made on
// the way there. Recovery acts on nothing else: a damaged journal must not steer it to delete, rename
// over or empty any other path. What config.json says now takes no part in it: a journal is the record
// of its switch, kept where only its writer writes (the user's data folder, or the folder of a run with
// administrator rights that only root can write), and its program or target may have been taken out of
// config.json since, to come back later.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/ui_language.h"
#include "model/records.h"
#include "switcher/switch_journal_file.h"

namespace quendrel {

// Why a journal is not carried out, worded for the user. `for_now`: nothing says the journal is wrong,
// only that it cannot be judged at the moment (a folder could not be looked at): it stays for a later
// start.
struct JournalRefusal {
    std::string reason;
    bool for_now = false;
};

// Every item must name an absolute path for its target, no two the same, and every step one that a
// switch takes on that target or on its own helper names in its managed folder (the set it switched
// to need not be there any more: finishing or undoing it takes nothing of the set); the folders it
// made must lead to that managed folder and the write permission it lent must have been taken on those
// folders. With `only_program`, the journal must also be of that program: a run with administrator
// rights works only for the program it was started for.
Status<JournalRefusal> check_journal(PathOps& paths, UiLanguage language, const SwitchJournal& journal,
                                     std::optional<Id> only_program = std::nullopt);

}  // namespace quendrel
