#pragma once
// Taking back a plan's steps as far as they got, newest first, so that a switch that fails, or one
// cut short, leaves the files as they were before it. A copy the switch may have put in place goes
// only while it still holds what the switch put there: what a program wrote to it since is kept
// beside the target's helpers, never lost.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/ui_language.h"
#include "switcher/lent_write.h"
#include "switcher/switch_plan.h"
#include "switcher/switch_records.h"
#include "switcher/target_folders.h"

namespace quendrel {

struct UndoneSteps {
    std::vector<std::string> failures;  // one line per step that could not be taken back
    std::vector<std::string> notes;     // a changed copy kept instead of removed, and where
};

// Whose steps are taken back: a running switch knows which copies were put in place; after a crash,
// any copy the journal identifies may have been, and swapped back by a recovery cut short since.
enum class UndoOf { RunningSwitch, InterruptedSwitch };

// Makes the plans as they are now the journal's: called before a folder copy found unchanged is
// removed, with its identity taken from its plan, so that a removal cut short is finished next time
// instead of its remains being taken for a copy someone changed. The steps that brought the copy back
// are made durable before it is called.
using RecordPlans = std::function<Status<SwitchError>()>;

// Takes back the first `begun[i]` steps of each plan, the last plan first and each newest first: a
// created entry is removed, a rename done backwards, a swap done again, and the folders the plan made
// are removed where they are empty. A created entry goes only where it is shown to be the plan's
// (made_proof, for a switch that began at `begun_ns`); anything else at its name is left and named in
// the notes. A copy that may have been live is compared once it is back at its staged name, and kept
// there under a name of its own when it changed; a copy of a read-only folder that `loans` lists has
// write permission only while it is moved back. Acts in the held folders.
UndoneSteps undo_plans(std::vector<ItemPlan>& plans, const std::vector<std::size_t>& begun,
                       const TargetFolders& folders, const WriteLoans& loans, UndoOf undo_of, std::int64_t begun_ns,
                       const RecordPlans& record);

// The error that stopped a switch, with the failed undo steps and the notes of the undo appended.
SwitchError with_rollback_failures(UiLanguage language, SwitchError error, const UndoneSteps& undone);

}  // namespace quendrel
