#pragma once
// Where a run with administrator rights keeps the journal of its switch, and what the runs on either
// side do about the other's. The user can write anything in the user's data folder, so such a run
// carries out no journal found there: its own lives in a folder of the data folder that it makes
// for the program it was started for, owned by it and writable by it alone ("switch-journal.elevated-
// {id}"). The user can move that folder away, but never write in it. The user's own run settles its
// own journal with the user's rights; a switch of that program with administrator rights that was
// cut short is settled only by another such run, and the user's runs leave the program alone until
// then.

#include <string>

#include "base/result.h"
#include "model/records.h"
#include "platform/core_context.h"
#include "switcher/switch_records.h"

namespace quendrel {

std::string elevated_journal_folder_name(Id program);

// For a run with administrator rights for `program`, before anything is changed: refuses while a
// journal lies in the user's data folder that may be the program's (the running switch's, or the one
// of the program that waits there), which only the user's own run settles.
Status<std::string> refuse_journal_of_the_user(const CoreContext& core, Id program);

// For the user's own run, before a switch of `program` changes anything: refuses while the folder of a
// run with administrator rights for that program holds anything. An empty one is what such a run
// left when it ended or was stopped before writing its journal: it is removed. The refusal is flagged
// as denied access, so that the run offers to try again with administrator rights.
Status<SwitchError> refuse_while_elevated_switch_is_left(const CoreContext& core, Id program,
                                                         const std::string& program_name);

}  // namespace quendrel
