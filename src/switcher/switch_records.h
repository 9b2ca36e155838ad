#pragma once
// The switch engine's work items and results.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"

namespace quendrel {

// One target of a switch.
struct SwitchItem {
    std::filesystem::path live;                       // the target's expanded path
    std::optional<std::filesystem::path> old_source;  // what is live now; none: the original
    std::optional<std::filesystem::path> new_source;  // what shall be live; none: the original
    Id target_id = 0;
    TargetKind kind = TargetKind::File;
    bool reapply = false;  // copy the wanted version again even when it is already live
};

struct SwitchOutcome {
    std::vector<std::string> notes;  // remarkable events, in item order
    std::vector<Id> switched;        // target ids of the items switched, in item order
    // The fingerprint of each set version put in place, taken while it was copied.
    std::map<Id, Fingerprint> fingerprints;
};

struct SwitchError {
    std::string message;
    bool access_denied = false;  // an elevated retry might succeed
};

}  // namespace quendrel
