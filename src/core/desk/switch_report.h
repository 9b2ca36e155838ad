#pragma once
// What the switch desk answers: how the switch or change ended, what to tell the user, and the
// records as they are now.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"
#include "switcher/switch_session.h"

namespace quendrel {

class PendingCleanUp;

// The records a switch works on: config.json's and state.json's.
struct Records {
    Config config;
    State state;
};

enum class DeskFailure {
    None,
    Refused,       // nothing changed, and the text says why
    Cancelled,     // the user stopped it, and everything is as it was
    AccessDenied,  // nothing changed; a retry with administrator rights might succeed
    SaveFailed,    // the files changed, but a data file could not record it
};

// What a retry with administrator rights would do instead: switch `program` to `set`.
struct ElevatedOffer {
    Id program = 0;
    Id set = 0;
    std::string error;
};

// The names of a switch that was put in place, for its success status.
struct Switched {
    std::string program;
    std::string set;
    bool reapplied = false;
};

// The removal of what a switch superseded, handed to the caller under the switch session it needs:
// the command line hands it to a child once it has answered.
struct LeftToClear {
    SwitchSession session;
    std::shared_ptr<PendingCleanUp> clean_up;
};

struct SwitchReport {
    DeskFailure failure = DeskFailure::None;
    // Refused, Cancelled, AccessDenied: one text, why nothing changed; SaveFailed: one per data file
    // that could not be written.
    std::vector<std::string> errors;
    // What opening the session settled and reading the records found (a data file set aside).
    std::vector<std::string> settled;
    // The switch's or the change's own remarks.
    std::vector<std::string> notes;
    // As read under the switch lock, with the outcome in them; none when they could not be read.
    std::optional<Records> records;
    std::optional<ElevatedOffer> elevated;  // with AccessDenied
    std::optional<Switched> switched;       // an activation that was put in place
    std::optional<LeftToClear> left_to_clear;

    bool ok() const { return failure == DeskFailure::None; }
};

}  // namespace quendrel
