#pragma once
// The end of a complete switch, which the user need not wait for: the removal of the entries it
// superseded (the set version moved aside, the older backup, the old marker), then the journal.
// state.json holds the outcome already, and every folder has the mode the switch leaves it with: this
// changes no mode. Until it has run, the placed journal stays, so a start after a kill finishes it. It
// holds the folders of the switch and their locks, so no other switch of them begins before it is
// done.

#include <filesystem>
#include <vector>

#include "platform/core_context.h"
#include "switcher/switch_plan.h"
#include "switcher/target_folders.h"

namespace quendrel {

class PendingCleanUp {
public:
    PendingCleanUp(const CoreContext& core, TargetFolders folders, std::vector<ItemPlan> plans);
    // Runs what was not run: nothing that holds it may leave the switch unfinished.
    ~PendingCleanUp();
    PendingCleanUp(const PendingCleanUp&) = delete;
    PendingCleanUp& operator=(const PendingCleanUp&) = delete;

    // A helper that cannot be removed keeps the journal, and the next start tries again.
    void run();

    // For a process whose child runs it: lets go of the folders here without touching them; the
    // child's descriptors keep the locks.
    void leave_to_child();

private:
    const CoreContext& core_;  // where the journal is
    TargetFolders folders_;
    // What they superseded. A process that hands this to a child lets go of them after the fork.
    std::vector<ItemPlan> plans_;
    bool done_ = false;
};

}  // namespace quendrel
