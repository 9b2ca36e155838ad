#include "switcher/pending_clean_up.h"

#include <utility>

#include "switcher/switch_journal_file.h"

namespace quendrel {

PendingCleanUp::PendingCleanUp(const CoreContext& core, TargetFolders folders, std::vector<ItemPlan> plans)
    : core_(core), folders_(std::move(folders)), plans_(std::move(plans)) {}

PendingCleanUp::~PendingCleanUp() { run(); }

void PendingCleanUp::run() {
    if (done_) return;
    done_ = true;
    // Whatever is left keeps the placed journal, and with it what is left for the next start to
    // finish, with the write permission lent again where it needs it; so does a journal that cannot be
    // removed. An entry left at a helper's name keeps it too: the answer is out already, and the next
    // start names it.
    if (clean_up(plans_, folders_).done()) best_effort(remove_journal(core_));
    folders_.unlock();
}

void PendingCleanUp::leave_to_child() {
    done_ = true;
    folders_.leave_locks();
}

}  // namespace quendrel
