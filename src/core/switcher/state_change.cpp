/*
 * Turns a switch journal into State: one batch of fingerprint changes for the targets it touched,
 * then the active set of its program.
 */
#include "switcher/state_change.h"

#include <optional>
#include <utility>
#include <vector>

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
    std::vector<FlatMap<Id, Fingerprint>::Change> fingerprints;
    // Each original found and each item yields one change, so the batch holds exactly this many.
    fingerprints.reserve(journal.change.originals_found.size() + journal.items.size());
    for (Id target : journal.change.originals_found) fingerprints.emplace_back(target, std::nullopt);
    // An item without a set version is back at its original, so its target gets no entry.
    for (const ItemPlan& item : journal.items)
        fingerprints.emplace_back(item.target_id, item.set_version ? item.fingerprint : std::nullopt);
    // Changes go in one batch, not target by target.
    state.applied.change(std::move(fingerprints));
    record_active_set(state, journal.change);
}

}  // namespace quendrel
