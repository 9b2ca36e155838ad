/*
 * Applies an interrupted switch's journal to a loaded state: each item's applied fingerprint
 * first, then the program's active set.
 */
#include "switcher/state_change.h"

namespace quendrel {

namespace {

// The Default set is recorded by having no entry.
void record_active_set(State& state, const StateChange& change) {
    if (change.active_set) {
        state.active[change.program] = *change.active_set;
    } else {
        state.active.erase(change.program);
    }
}

}  // namespace

void record_switch(State& state, const SwitchJournal& journal) {
    for (const ItemPlan& item : journal.items) {
        // Only an item that set a version and carries a fingerprint is recorded; every other item
        // has its entry erased.
        if (item.set_version && item.fingerprint) {
            state.applied[item.target_id] = *item.fingerprint;
        } else {
            state.applied.erase(item.target_id);
        }
    }
    record_active_set(state, journal.change);
}

}  // namespace quendrel
