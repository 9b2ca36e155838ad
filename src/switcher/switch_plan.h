#pragma once
// What a switch will do to each target, decided before the first change: a list of steps, each of
// which creates one entry or renames one. Every entry a step creates did not exist before it, so how
// far a switch got can be told from which entries exist, and a switch cut short can be finished or
// undone from its plan alone.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "model/records.h"
#include "switcher/journal.h"
#include "switcher/switch_records.h"
#include "switcher/target_folders.h"

namespace quendrel {

struct PlannedStep {
    enum class Kind {
        Copy,    // copies `from` (the version wanted) to `to`
        Marker,  // writes `to` as an empty file
        Rename   // renames `from` to `to`
    };
    Kind kind = Kind::Rename;
    std::filesystem::path from;
    std::filesystem::path to;
    bool operator==(const PlannedStep&) const = default;
};

struct ItemPlan {
    Id target_id = 0;
    std::filesystem::path live;
    TargetKind kind = TargetKind::File;
    bool set_version = false;  // a set's version ends up live (its fingerprint is recorded)
    std::vector<std::filesystem::path> new_folders;  // folders the switch creates, outermost first
    std::vector<PlannedStep> steps;
    std::vector<std::string> notes;  // what the user is told when the switch succeeds
    // The earlier backup is planned to be dropped as outdated, but is still to be compared with the
    // live original (keep_older_backup when they differ): not part of the journal.
    bool older_backup_to_compare = false;
    bool operator==(const ItemPlan& other) const {
        return target_id == other.target_id && live == other.live && kind == other.kind &&
               set_version == other.set_version && new_folders == other.new_folders && steps == other.steps;
    }
};

// Whether two targets in one folder would have helper files of the same name, as "a" and "a.bakbv"
// do: the previous backup of the one is named like the moved-aside version of the other.
bool helper_names_collide(const std::filesystem::path& live, const std::filesystem::path& other_live);

// Looks at the targets' entries in their held folders and decides the steps of each, in order.
// Changes nothing. `live_present` says for each item whether something is at its live path (the
// checks looked).
Result<std::vector<ItemPlan>, SwitchError> plan_items(const std::vector<const SwitchItem*>& items,
                                                      const std::vector<bool>& live_present,
                                                      const TargetFolders& folders);

// Keeps the earlier backup under a name of its own instead of dropping it, and tells so: it holds
// something else than the live original, so it may be the only copy of the user's original (the
// recorded active set was wrong).
Status<SwitchError> keep_older_backup(ItemPlan& plan, const TargetFolders& folders);

// How many of the plan's steps are done, judged by which of its entries exist now; nothing when the
// entries match no point of the plan (something else changed them), or lie outside the held folders.
std::optional<std::size_t> steps_done(const ItemPlan& plan, const TargetFolders& folders);

// The undo journal of the plan's first `done` steps, as the switch kept it while running.
Journal journal_of(const ItemPlan& plan, std::size_t done);

// The managed folders' helper entries that only live during a switch: the superseded set version,
// backup and marker of each plan. Removed once the switch is complete, with each managed folder left
// empty.
void clean_up(const std::vector<ItemPlan>& plans, const TargetFolders& folders);

}  // namespace quendrel
