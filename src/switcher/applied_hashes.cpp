#include "switcher/applied_hashes.h"

#include <algorithm>

#include "switcher/fingerprint.h"

namespace quendrel {

void record_applied_hashes(State& state, const std::vector<SwitchItem>& items, const std::vector<Id>& switched) {
    for (const SwitchItem& item : items) {
        if (std::find(switched.begin(), switched.end(), item.target_id) == switched.end()) continue;
        const auto hash = item.new_source ? content_hash(item.live) : std::nullopt;
        if (hash)
            state.applied[item.target_id] = *hash;
        else
            state.applied.erase(item.target_id);
    }
}

}  // namespace quendrel
