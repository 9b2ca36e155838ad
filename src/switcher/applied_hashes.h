#pragma once

#include <map>
#include <vector>

#include "model/records.h"
#include "switcher/switch_records.h"

namespace quendrel {

// After a successful switch: the fingerprint of each switched target that now holds a set's version;
// a target back at its original, or whose content cannot be read, loses its entry. Fingerprints that
// the switch took while copying (`taken`) are used as they are; the others are taken now.
void record_applied_hashes(State& state, const std::vector<SwitchItem>& items, const std::vector<Id>& switched,
                           const std::map<Id, Fingerprint>& taken = {});

}  // namespace quendrel
