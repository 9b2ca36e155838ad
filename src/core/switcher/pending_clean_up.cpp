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
    // The write permission goes back whatever could not be removed: the next start, which finishes
    // what is left by the placed journal, lends it again. Whatever is left keeps the journal; so does a
    // journal that cannot be removed.
    const bool removed = clean_up(plans_, folders_).empty();
    const bool given_back = give_back_write(loans_, plans_, true, folders_).empty();
    if (removed && given_back) best_effort(remove_journal(core_));
    folders_.unlock();
}

void PendingCleanUp::leave_to_child() {
    done_ = true;
    folders_.leave_locks();
}

}  // namespace quendrel
