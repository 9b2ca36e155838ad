/*
 * Clears a switch's helpers exactly once, from run() or the destructor; leave_to_child() marks it
 * done and keeps the locks held, so the destructor then does nothing.
 */
#include "switcher/pending_clean_up.h"

#include <utility>

#include "switcher/switch_journal_file.h"

namespace quendrel {

PendingCleanUp::PendingCleanUp(const CoreContext& core, TargetFolders folders, std::vector<ItemPlan> plans,
                               WriteLoans loans)
    : core_(core), folders_(std::move(folders)), plans_(std::move(plans)), loans_(std::move(loans)) {}

PendingCleanUp::~PendingCleanUp() { run(); }

void PendingCleanUp::run() {
    if (done_) return;
    done_ = true;
    clean_up(plans_, folders_);
    // The journal is removed only when giving back write access left no lines to report.
    if (give_back_write(loans_, plans_, true, folders_).empty()) remove_journal(core_);
    folders_.unlock();
}

void PendingCleanUp::leave_to_child() {
    done_ = true;
    folders_.leave_locks();
}

}  // namespace quendrel
