#pragma once
// The switch engine's work items and results.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "model/records.h"
#include "paths/split_path.h"
#include "platform/file_ops.h"

namespace quendrel {

class PendingCleanUp;

// What the checks found at a target where state.json may be wrong (live_findings.h); its plan follows it.
enum class LiveFinding : std::uint8_t {
    AsRecorded,       // what state.json says, as far as anything shows
    SetVersion,       // a set's version where state.json records the original: it goes like one
    Stray,            // neither the original nor a set's version, where state.json cannot be relied on:
                      // kept aside under a name of its own
    WithoutOriginal,  // a set's version, and nothing was ever kept of an original: it counts as absent
    Original,         // where state.json records a set's version, but no original was ever replaced: what
                      // is there is the original, or its absence
    VersionToJudge    // what state.json takes for a set's version is looked at before it is dropped
};

// One target of a switch.
struct SwitchItem {
    // What is live now is kept only as far as the switch asks of it: a switch of many targets holds
    // every item at once.
    SwitchItem(SplitPath live, const std::optional<std::string>& old_source, std::optional<SplitPath> new_source,
               Id target_id, TargetKind kind, bool reapply);

    // The target's expanded path and the source, split: a switch of many targets holds them all, and
    // targets and a set's versions mostly share a few folders (split_path.h).
    SplitPath live;
    std::optional<SplitPath> new_source;  // what shall be live; none: the original
    Id target_id = 0;
    TargetKind kind = TargetKind::File;
    bool reapply = false;         // copy the wanted version again even when it is already live
    bool version_live = false;    // a set's version is live now, not the original
    bool wanted_is_live = false;  // what shall be live is what is live now
    LiveFinding found = LiveFinding::AsRecorded;
};

// A target of another program: no switch may move or overwrite it.
struct OtherTarget {
    std::filesystem::path live;
    std::string program_name;
};

// What state.json says of a program once a switch of its files is complete.
struct StateChange {
    Id program = 0;
    std::optional<Id> active_set;  // none: the Default set is live
    std::string program_name;      // names for telling the user about a switch finished later
    std::string set_name;
    // Targets found holding their originals where state.json recorded a set's version: what it
    // recorded of them goes. Not journaled: a switch finished later leaves it, as it was.
    std::vector<Id> originals_found = {};
};

struct SwitchOutcome {
    std::vector<std::string> notes;  // remarkable events, in item order
    std::vector<Id> switched;        // target ids of the items switched, in item order
    // The files were switched but state.json could not record it; the next switch records it.
    std::optional<IoError> state_save_error;
    // What is left once state.json holds the outcome (pending_clean_up.h): run after the answer, or when
    // the last holder lets go of it. None when there is nothing to clear or state.json was not saved.
    std::shared_ptr<PendingCleanUp> clean_up;
};

struct SwitchError {
    std::string message;
    bool access_denied = false;  // an elevated retry might succeed
    // The user stopped the switch before it placed anything, and everything is as it was before.
    bool cancelled = false;
};

// What was settled of the live targets' edits before anything is placed.
struct EditsSettled {
    // The version files the edits were copied into: their staged copies are made again.
    std::vector<std::filesystem::path> copied_into;
    // The targets whose edits the user chose to lose: a live entry there that the records show is the
    // copy a switch put in place, changed, goes as that copy would, however the change was saved.
    std::vector<Id> dropped;
};

// Runs once every item is staged and before any is put in place, so that work such as the edit check
// can go on beside the staging. Answers what it settled of the edits, or an error that stops the
// switch and undoes the staging.
using BeforePlacing = std::function<Result<EditsSettled, SwitchError>()>;

}  // namespace quendrel
