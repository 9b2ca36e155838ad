#pragma once
// What a switch will do to each target, decided before the first change: a list of steps, each of
// which creates one entry, renames one, or swaps the staged copy with the live entry. Every entry a
// step creates did not exist before it, and where the swap leaves the copy is told by the copy's
// identity, recorded before it: so how far a switch got can be told from the entries on disk, and a
// switch cut short can be finished or undone from its plan alone (plan_progress.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "model/records.h"
#include "paths/split_path.h"
#include "switcher/entry_identity.h"
#include "switcher/fingerprint_record.h"
#include "switcher/live_candidates.h"
#include "switcher/planned_steps.h"
#include "platform/clock.h"
#include "platform/source_reader.h"
#include "switcher/rarely_set.h"
#include "switcher/switch_records.h"
#include "switcher/target_folders.h"
#include "switcher/trusted_walk.h"

namespace quendrel {

// An entry that a plan moves aside for good, or makes besides its copy, where it was when the plan
// looked at it or made it, and what it was then.
struct SeenEntry {
    StepEntry at;
    EntryIdentity identity;
    bool operator==(const SeenEntry&) const = default;
};

// A switch of many targets holds all their plans at once: what few plans have takes the room of a
// pointer in the others (rarely_set.h), and the members are laid out to leave no gaps.
struct ItemPlan {
    ItemPlan() = default;
    ItemPlan(Id target_id, SplitPath live, TargetKind kind, bool set_version,
             RareList<std::filesystem::path> new_folders, PlannedSteps steps, RareList<std::string> notes)
        : live(std::move(live)),
          steps(std::move(steps)),
          target_id(target_id),
          kind(kind),
          set_version(set_version),
          new_folders(std::move(new_folders)),
          notes(std::move(notes)) {}

    // Split, so that the plans of targets in one folder share its text (split_path.h).
    SplitPath live;
    SplitPath version{};  // the path of the set's version that a Copy step copies
    PlannedSteps steps;
    Id target_id = 0;
    TargetKind kind = TargetKind::File;
    bool set_version = false;  // a set's version ends up live (its fingerprint is recorded)
    // The live entry is planned to become the backup, replacing an earlier backup or marker, or to be
    // dropped as a set's version, but is still to be looked at (judge_live_original): not part of the
    // journal.
    bool live_to_judge = false;
    RareList<std::filesystem::path> new_folders;  // folders the switch creates, outermost first
    RareList<std::string> notes;  // what the user is told when the switch succeeds
    RareList<std::string> texts{};  // the paths of the Text entries
    // The set's version as it was copied, once staged: what state.json records, never a later look at
    // the live entry, which the user may have changed meanwhile.
    std::optional<Fingerprint> fingerprint{};
    // The identity of the staged copy once it is made (inode 0 before): where it is tells whether it
    // was swapped into place, and that a live entry is still the switch's.
    EntryIdentity staged_identity{};
    // The live entry as the plan saw it, which it may move aside for good: inode 0 where none was there.
    EntryIdentity live_seen{};
    // The same of the earlier backup and marker it moves aside, of the marker it makes, and of a folder
    // copy whose removal an undo began.
    RareList<SeenEntry> seen{};
    // The records of the version as it was read and of its copy, so that the next copy of the version
    // and the next edit check read nothing that nobody changed since (recorded_copies.h): not part of
    // the journal. The version's only when it tells more than the record it was copied with, which
    // it seldom does. The copy's comes only with the staging, when the switch's items are gone: until
    // then, while all the plans are made, it takes the room of a pointer.
    RareValue<FingerprintRecord> version_record{};
    RareValue<FingerprintRecord> copy_record{};

    // The path of one of its entries.
    std::string path(StepEntry entry) const;
    // The entry at `path`: one of the plan's own where the path spells one, else a Text the plan keeps.
    StepEntry named(std::string_view path);
    // Adds the step between two paths, each named as above; the source of a copy that is none of the
    // target's own is the set's version.
    void add_step(PlannedStep::Kind kind, std::string_view from, std::string_view to);
    // The entry of the target's own that `path` spells, if any.
    std::optional<StepEntry> own_entry(std::string_view path) const;
    // Keeps what the entry at `at` (the live entry, the backup or the marker) is, in place of anything
    // kept of it before; what it was, or nothing (inode 0) where nothing is kept.
    void saw(StepEntry at, const EntryIdentity& identity);
    EntryIdentity seen_at(StepEntry at) const;

    bool operator==(const ItemPlan& other) const {
        return target_id == other.target_id && live == other.live && kind == other.kind &&
               set_version == other.set_version && new_folders == other.new_folders && steps == other.steps &&
               version == other.version && texts == other.texts && fingerprint == other.fingerprint &&
               staged_identity == other.staged_identity && live_seen == other.live_seen && seen == other.seen;
    }
};

// The paths of one plan's entries, spelled when asked: the live path is taken apart once for all.
// It views the plan's live path, which must stay as it is while it is used.
class EntryPaths {
public:
    explicit EntryPaths(const ItemPlan& plan);
    std::string operator()(StepEntry entry) const;
    // The same, added to the end of `text`.
    void append(std::string& text, StepEntry entry) const;
    // The target's managed folder, and the name of one of its helpers there.
    std::string managed_folder() const;
    void append_managed_folder(std::string& text) const;
    std::string helper_name(StepEntry entry) const;
    void append_helper_name(std::string& text, StepEntry entry) const;

private:
    const ItemPlan& plan_;
    // The live path's folder and name, split as managed_path splits them: a helper's path is the
    // managed folder of `folder_`, "/", and `name_` with the helper's suffix.
    std::string_view folder_;
    std::string_view name_;
};

// Whether two targets in one folder would have helper files of the same name, as "a" and "a.bakbv"
// do: the previous backup of the one is named like the moved-aside version of the other.
bool helper_names_collide(const std::filesystem::path& live, const std::filesystem::path& other_live);

// What the live entry of a plan turns out to be, where the plan takes it for the original and makes
// it the backup, or takes it for a set's version and drops it (live_to_judge).
enum class LiveOriginal {
    Original,                  // as the plan takes it: the earlier backup holds the same, or there is none to lose
    OriginalWithOlderBackup,   // the user changed the original: the earlier backup is kept beside it
    SetVersion,                // state.json was stale: a set's version is live, the backup stays
    Unknown,                   // state.json could not say, and it is neither: kept aside, the backup stays
    NotTheVersion              // state.json names a set's version, but nothing shows this is it: kept aside
};

// The live entry and the earlier backup a judgement compares, found in their held folders before it
// starts, so that it can run beside the staging; nothing where one could not be found. With them, what
// else the item says may be live: taken from it, so that the items need not outlive the planning.
struct JudgedEntries {
    std::optional<InFolder> live;
    std::optional<InFolder> backup;
    TargetVersions set_versions{};
    bool live_unknown = false;
    // The live entry is taken for a set's version. What state.json recorded of it when it was put in
    // place, and the data folder's record of that copy where one is kept.
    bool version_recorded = false;
    std::optional<Fingerprint> recorded{};
    std::optional<RecordView> copy_record{};
};

// The plans of a switch, one per item in their order, and for each plan whose live entry is to be
// judged (live_to_judge) its number and what its item says may be live instead.
struct PlannedItems {
    std::vector<ItemPlan> plans;
    std::vector<std::pair<std::size_t, JudgedEntries>> judged;
};

// Looks at the targets' entries in their held folders and decides the steps of each, in order.
// Changes nothing. `live_present` says for each item whether something is at its live path (the
// checks looked), and `candidates` what a live entry to be judged may be instead. The plans take the
// items' paths over: a switch of many targets holds each once.
Result<PlannedItems, SwitchError> plan_items(std::vector<SwitchItem> items, const std::vector<bool>& live_present,
                                             const LiveCandidates& candidates, const TargetFolders& folders);

// Compares the live entry with the earlier backup and with every set's version of the target, each
// read through `versions`, and one taken for a set's version also with what state.json and the data
// folder's record say of the copy put there. Reads them in full where they are alike, so a switch runs
// it beside the staging; anything unreadable counts as different. Records it takes are timed by `clock`.
LiveOriginal judge_live_original(FolderOps& ops, const ItemPlan& plan, const JudgedEntries& entries,
                                 SourceReader& versions, const Clock& clock);
// Whether the data folder's record of the copy a switch put at the target shows the copy state.json
// recorded: then that switch is the one state.json names, and none put anything else there since, so a
// live entry there that is no version is that copy changed, however the change was saved (in place or
// as a new file). A file's record tells its fingerprint; a folder's tells its files, which must be those
// of a version that, read through `versions`, holds what state.json recorded. A record of no file tells
// nothing, and a live link is no copy.
bool copy_record_agrees(FolderOps& ops, const ItemPlan& plan, const JudgedEntries& entries, SourceReader& versions,
                        const Clock& clock);

// Changes the plan's steps for what the live entry turned out to be, and tells so.
Status<SwitchError> settle_live_original(ItemPlan& plan, LiveOriginal judged, const TargetFolders& folders);

// The file system holding the plan's folders cannot swap two entries in one step: the plan puts its
// copy in place by two renames instead, the live entry moved aside first. Only for a folder no one but
// the user and root can write, where no one else can take the name while it is free.
void place_by_two_renames(ItemPlan& plan);

// The first "{helper}-N" (from 2 on) that nothing has: a name to keep an entry under instead of
// replacing or removing it.
Result<std::uint32_t, SwitchError> unused_helper_number(const TargetFolders& folders, const std::string& helper);

// What the plan moves aside only until it is complete: the set version it replaces, the earlier
// backup and the marker it supersedes.
std::vector<StepEntry> superseded_helpers(const ItemPlan& plan);

// The helpers of a placed switch that it superseded and that are still there: what its clearing, cut
// short, left. Looks only; what cannot be looked at is not named.
std::vector<std::filesystem::path> superseded_left(const std::vector<ItemPlan>& plans, const TargetFolders& folders);

// What shows the entry at `at`, one that the plan's undo or clean-up removes, to be the plan's own
// (entry_identity.h): its staged copy and the marker it makes, by their identity or, where a switch
// that began at `begun_ns` was cut short before it could keep one, their birth; what it moves aside
// for good, by what the entry it moves there was when the plan saw it.
MadeProof made_proof(const ItemPlan& plan, StepEntry at, std::int64_t begun_ns);

// What a clean-up came to. Either keeps the switch's journal, so that the next start clears or names
// them again.
struct CleanedUp {
    std::vector<std::string> failures;  // one line for each helper that could not be removed
    std::vector<std::string> left;      // one line for each entry at a helper's name that the switch did not put there
    bool done() const { return failures.empty() && left.empty(); }
};

// Once the switch is complete and recorded, removes the managed folders' helper entries that only live
// during it (the superseded set version, backup and marker of each plan), and each managed folder
// left empty. An entry at such a name that is not the one the plan moved there is left as it is.
CleanedUp clean_up(const std::vector<ItemPlan>& plans, const TargetFolders& folders);

}  // namespace quendrel
