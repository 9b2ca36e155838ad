#pragma once
// The end of a complete switch, which the user need not wait for: the removal of the entries it
// superseded (the set version moved aside, the older backup, the old marker), the return of the write
// permission it took, then the journal. state.json holds the outcome already; until this has run, the
// placed journal stays, so a start after a kill finishes it. It holds the folders of the switch and
// their locks, so no other switch of them begins before it is done.

#include <filesystem>
#include <vector>

#include "platform/core_context.h"
#include "switcher/lent_write.h"
#include "switcher/switch_plan.h"
#include "switcher/target_folders.h"

namespace quendrel {

class PendingCleanUp {
public:
    PendingCleanUp(const CoreContext& core, TargetFolders folders, std::vector<ItemPlan> plans, WriteLoans loans);
    // Runs what was not run: nothing that holds it may leave the switch unfinished.
    ~PendingCleanUp();
    PendingCleanUp(const PendingCleanUp&) = delete;
    PendingCleanUp& operator=(const PendingCleanUp&) = delete;

    // A helper that cannot be removed or a write permission that cannot be given back keeps the
    // journal, and the next start tries again.
    void run();

    // For a process whose child runs it: lets go of the folders here without touching them; the
    // child's descriptors keep the locks.
    void leave_to_child();

private:
    const CoreContext& core_;  // where the journal is
    TargetFolders folders_;
    // What they superseded and where a folder lent write permission may be now. A process that hands
    // this to a child lets go of them after the fork.
    std::vector<ItemPlan> plans_;
    WriteLoans loans_;
    bool done_ = false;
};

}  // namespace quendrel
