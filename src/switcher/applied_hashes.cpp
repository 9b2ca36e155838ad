/*
 * Updates state.applied after a switch. It uses the fingerprints taken during copying where there
 * are any, and hashes the live target otherwise.
 */
#include "switcher/applied_hashes.h"

#include <algorithm>

#include "switcher/fingerprint.h"

namespace quendrel {

namespace {

std::optional<Fingerprint> fingerprint_of(const SwitchItem& item, const std::map<Id, Fingerprint>& taken) {
    // A target without a new source is back at its original and gets no fingerprint, so its entry
    // is erased.
    if (!item.new_source) return std::nullopt;
    if (const auto found = taken.find(item.target_id); found != taken.end()) return found->second;
    return content_hash(item.live);
}

}  // namespace

void record_applied_hashes(State& state, const std::vector<SwitchItem>& items, const std::vector<Id>& switched,
                           const std::map<Id, Fingerprint>& taken) {
    for (const SwitchItem& item : items) {
        // Targets that are not in `switched` keep their entry untouched.
        if (std::find(switched.begin(), switched.end(), item.target_id) == switched.end()) continue;
        const auto hash = fingerprint_of(item, taken);
        if (hash)
            state.applied[item.target_id] = *hash;
        else
            state.applied.erase(item.target_id);
    }
}

}  // namespace quendrel
