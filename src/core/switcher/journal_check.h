#pragma once
// Whether a journal found on disk describes a switch that this program could have made of the files
// it manages now. Recovery acts on nothing else: a damaged or planted journal must not steer it to
// delete, rename over or empty any other path.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/ui_language.h"
#include "model/records.h"
#include "platform/user_folders.h"
#include "switcher/switch_journal_file.h"

namespace quendrel {

// Why a journal is not carried out, worded for the user. `for_now`: nothing says the journal is wrong,
// only that it cannot be judged at the moment (a folder could not be looked at, config.json has
// entries a switch cannot rely on): it stays for a later start.
struct JournalRefusal {
    std::string reason;
    bool for_now = false;
};

// Every item must be a target of the program the journal names, as config.json (`programs`) has it
// now, and every step one that a switch takes on that target or on its own helper names in its
// managed folder (the set it switched to need not be there any more: finishing or undoing it takes
// nothing of the set); the folders it made must lead to that managed folder and the write permission it
// lent must have been taken on those folders. With `only_program`, the journal must also be of that
// program: a run with administrator rights works only for the program it was started for.
Status<JournalRefusal> check_journal(PathOps& paths, UiLanguage language, const UserFolders& user,
                                     const SwitchJournal& journal, const std::vector<Program>& programs,
                                     std::optional<Id> only_program = std::nullopt);

}  // namespace quendrel
