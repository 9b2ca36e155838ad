#include "switcher/switch_plan.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "base/ui_language.h"
#include "base/text_format.h"
#include "paths/io_error.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "switcher/file_tree.h"
#include "switcher/switch_error.h"
#include "switcher/switch_plan_listing.h"
#include "switcher/target_folders.h"
#include "switcher/tree_compare.h"
#include "switcher/walk_fingerprint.h"

namespace quendrel {
namespace {

using std::filesystem::path;
template <class T>
using Checked = Result<T, SwitchError>;
using Kind = PlannedStep::Kind;
using Entry = StepEntry::Kind;

constexpr StepEntry live_entry{Entry::Live}, staged_entry{Entry::Staged}, old_entry{Entry::Old},
    backup_entry{Entry::Backup}, backup_old_entry{Entry::BackupOld}, absent_entry{Entry::Absent},
    absent_old_entry{Entry::AbsentOld};

// The suffix of a helper's name; empty for what is not a helper.
std::string_view suffix_of(Entry entry) {
    switch (entry) {
        case Entry::Staged: return new_suffix;
        case Entry::Old: return old_suffix;
        case Entry::Backup: return backup_suffix;
        case Entry::BackupOld: return backup_old_suffix;
        case Entry::Absent: return absent_suffix;
        case Entry::AbsentOld: return absent_old_suffix;
        case Entry::None:
        case Entry::Live:
        case Entry::Version:
        case Entry::Text: break;
    }
    return {};
}

constexpr Entry helper_entries[] = {Entry::Staged, Entry::Old,    Entry::Backup,
                                    Entry::BackupOld, Entry::Absent, Entry::AbsentOld};

// "-N" as a kept helper is numbered: no sign, no leading zero, at most nine digits.
std::optional<std::uint32_t> kept_number(std::string_view text) {
    if (text.size() < 2 || text.size() > 10 || text[0] != '-' || text[1] == '0') return std::nullopt;
    std::uint32_t number = 0;
    for (char c : text.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return number;
}

Checked<bool> entry_exists(const TargetFolders& folders, PathText p) {
    auto info = folders.entry_info(p);
    if (!info) return Checked<bool>::failure(switch_error_for(folders.language(), path(p.view()), info.error()));
    return info.value().type != EntryType::Missing;
}

std::string created_note(UiLanguage language, const std::string& live) {
    return fill(bilingual(language, "{} fehlte und wurde neu angelegt.", "{} was missing and was created."), {live});
}

class Planner {
public:
    Planner(SwitchItem& item, bool live_present, ItemPlan& plan, HelperListing& listing,
            const TargetFolders& folders)
        : item_(item), live_present_(live_present), plan_(plan), paths_(plan), managed_folder_(paths_.managed_folder()),
          listing_(listing), folders_(folders) {}

    Status<SwitchError> plan() {
        plan_.new_folders = folders_.missing_down_to(managed_folder_);
        if (!plan_.new_folders.empty()) return plan_steps(false, EntryType::Missing);
        auto backup_there = listing_.exists(managed_folder_, helper_name(backup_entry));
        if (!backup_there) return fail(backup_there.error());
        auto absent_there = listing_.type(managed_folder_, helper_name(absent_entry));
        if (!absent_there) return fail(absent_there.error());
        if (auto parked = park_leftovers(); !parked) return parked;
        return plan_steps(backup_there.value(), absent_there.value());
    }

private:
    static Status<SwitchError> fail(SwitchError error) { return Status<SwitchError>::failure(std::move(error)); }

    void step(Kind kind, StepEntry from, StepEntry to) { plan_.steps.push_back({kind, from, to}); }

    // The name of one of the target's helpers, in one buffer used again.
    std::string_view helper_name(StepEntry helper) {
        name_.clear();
        paths_.append_helper_name(name_, helper);
        return name_;
    }

    UiLanguage language() const { return folders_.language(); }

    // A helper entry found before the switch belongs to nothing the switch knows of: it is kept
    // under a new name instead of being replaced.
    Status<SwitchError> park_leftovers() {
        for (StepEntry helper : {staged_entry, old_entry, backup_old_entry, absent_old_entry}) {
            auto exists = listing_.exists(managed_folder_, helper_name(helper));
            if (!exists) return fail(exists.error());
            if (!exists.value()) continue;
            const std::string helper_path = paths_(helper);
            auto kept = unused_helper_number(folders_, helper_path);
            if (!kept) return fail(kept.error());
            const StepEntry kept_entry{helper.kind, kept.value()};
            step(Kind::Rename, helper, kept_entry);
            plan_.notes.push_back(
                fill(bilingual(language(), "Die liegengebliebene Hilfsdatei {} wurde als {} aufbewahrt.",
                               "The leftover helper file {} was kept as {}."),
                     {helper_path, paths_(kept_entry)}));
        }
        return {};
    }

    // Keeps what the entry at `entry` is now: the plan may move it aside for good, and then removes it
    // only while it is still that entry.
    Status<SwitchError> see(StepEntry entry) {
        const std::string seen_path = paths_(entry);
        auto info = folders_.entry_info(seen_path);
        if (!info) return fail(switch_error_for(language(), path(seen_path), info.error()));
        plan_.saw(entry, identity_of(info.value()));
        return {};
    }

    // The earlier backup or marker goes aside, to be removed once the switch is complete.
    Status<SwitchError> supersede(StepEntry helper, StepEntry aside) {
        if (auto seen = see(helper); !seen) return seen;
        step(Kind::Rename, helper, aside);
        return {};
    }

    Status<SwitchError> plan_steps(bool backup_there, EntryType absent_there) {
        if (live_present_) {
            if (auto seen = see(live_entry); !seen) return seen;
        }
        // The original did not exist: going back to it leaves the target missing.
        const bool restore_absent = !item_.new_source && !backup_there &&
                                    (absent_there == EntryType::File || item_.found == LiveFinding::WithoutOriginal);
        if (!restore_absent) {
            const bool version_wanted = item_.new_source.has_value();
            if (version_wanted) plan_.version = std::move(*item_.new_source);
            step(Kind::Copy, version_wanted ? StepEntry{Entry::Version} : backup_entry, staged_entry);
        }
        std::optional<StepEntry> aside;
        if (live_present_) {
            auto room = make_room_aside(backup_there, absent_there, restore_absent);
            if (!room) return fail(room.error());
            aside = room.value();
        } else if (auto noted = note_missing_live(backup_there, absent_there, restore_absent); !noted) {
            return noted;
        }
        if (restore_absent) {
            if (aside) step(Kind::Rename, live_entry, *aside);
            if (absent_there == EntryType::File) return supersede(absent_entry, absent_old_entry);
        } else if (aside) {
            // The copy takes the live entry's place in one step, so that the target's name is never
            // free for someone else to take; the entry it replaced then goes aside.
            step(Kind::Exchange, staged_entry, live_entry);
            step(Kind::Rename, staged_entry, *aside);
        } else {
            step(Kind::Rename, staged_entry, live_entry);
        }
        return {};
    }

    // Where the live entry goes once it is replaced, with the steps that make room for it there.
    Checked<StepEntry> make_room_aside(bool backup_there, EntryType absent_there, bool restore_absent) {
        if (item_.found == LiveFinding::Stray) return keep_stray_aside();
        if (item_.version_live) {
            move_version_aside(absent_there, restore_absent);
            return old_entry;
        }
        // The live original becomes the backup, replacing an earlier backup or marker: unless the
        // switch finds it is something else (judge_live_original). It must come back one day.
        if (plan_.kind == TargetKind::Folder) {
            if (auto copyable = refuse_too_deep(); !copyable) return Checked<StepEntry>::failure(copyable.error());
        }
        if (backup_there) {
            if (auto superseded = supersede(backup_entry, backup_old_entry); !superseded)
                return Checked<StepEntry>::failure(superseded.error());
        }
        if (absent_there != EntryType::Missing) {
            if (auto superseded = supersede(absent_entry, absent_old_entry); !superseded)
                return Checked<StepEntry>::failure(superseded.error());
        }
        plan_.live_to_judge = backup_there || absent_there != EntryType::Missing;
        return backup_entry;
    }

    // The set version that is live goes aside and is dropped once the switch is done, unless it is
    // still to be judged whether it is one (judge_live_original).
    void move_version_aside(EntryType absent_there, bool restore_absent) {
        switch (item_.found) {
        case LiveFinding::SetVersion:
            plan_.notes.push_back(fill(bilingual(language(),
                                                 "{} enthielt die Version eines Configsets, obwohl state.json dort "
                                                 "das Original verzeichnete; das Original wurde zurückgelegt.",
                                                 "{} held a config set's version, though state.json recorded the "
                                                 "original there; the original was put back."),
                                       {plan_.live.text()}));
            break;
        case LiveFinding::WithoutOriginal:
            // From now on the marker says that going back leaves the target missing.
            if (absent_there == EntryType::Missing && !restore_absent) step(Kind::Marker, {}, absent_entry);
            plan_.notes.push_back(fill(bilingual(language(),
                                                 "{} enthielt die Version eines Configsets, und keine Sicherung "
                                                 "eines Originals war vorhanden: Das Original gilt als nicht "
                                                 "vorhanden.",
                                                 "{} held a config set's version, and no backup of an original was "
                                                 "there: the original counts as not existing."),
                                       {plan_.live.text()}));
            break;
        case LiveFinding::VersionToJudge:
            plan_.live_to_judge = true;
            break;
        case LiveFinding::AsRecorded:
        case LiveFinding::Stray:
        case LiveFinding::Original:
            break;
        }
    }

    // A folder original is moved aside as it is, but comes back as a copy of the backup: one nested
    // deeper than a copy can take would never come back, so it is not switched.
    Status<SwitchError> refuse_too_deep() {
        const std::string live = plan_.live.text();
        auto where = folders_.locate(live);
        if (!where) return fail(switch_error_for(language(), path(live), where.error()));
        auto deep = nested_deeper_than(folders_.ops(), *where.value().folder, where.value().name, deepest_tree_levels);
        if (!deep) return fail(switch_error_for(language(), path(live), deep.error()));
        if (!deep.value()) return {};
        return fail(SwitchError{fill(bilingual(language(),
                                               "{}: Dieser Ordner ist mehr als {} Ebenen tief verschachtelt; eine "
                                               "Kopie davon könnte ihn nicht zurückbringen. Er wird nicht "
                                               "umgeschaltet.",
                                               "{}: This folder is nested more than {} levels deep; no copy of it "
                                               "could bring it back. It is not switched."),
                                     {live, std::to_string(deepest_tree_levels)}),
                                false});
    }

    // Neither the original nor a set's version, where state.json could not be relied on: kept for
    // the user to decide, the original's backup or marker stays as it is.
    Checked<StepEntry> keep_stray_aside() {
        const std::string backup_path = paths_(backup_entry);
        auto kept = unused_helper_number(folders_, backup_path);
        if (!kept) return Checked<StepEntry>::failure(kept.error());
        const StepEntry kept_entry{Entry::Backup, kept.value()};
        plan_.notes.push_back(fill(bilingual(language(),
                                             "Was unter {} lag, glich weder der Sicherung des Originals noch der "
                                             "Version eines Configsets, und auf state.json war kein Verlass: Es "
                                             "wurde als {} aufbewahrt, und das Original wurde zurückgelegt.",
                                             "What was at {} matched neither the backup of the original nor a "
                                             "config set's version, and state.json could not be relied on: it was "
                                             "kept as {}, and the original was put back."),
                                   {plan_.live.text(), paths_(kept_entry)}));
        return kept_entry;
    }

    Status<SwitchError> note_missing_live(bool backup_there, EntryType absent_there, bool restore_absent) {
        if (item_.version_live) {
            if (!restore_absent) plan_.notes.push_back(created_note(language(), plan_.live.text()));
            return {};
        }
        if (backup_there) {
            plan_.notes.push_back(
                fill(bilingual(language(), "{} fehlte (vorhandene Sicherung bleibt erhalten).",
                               "{} was missing (existing backup kept)."),
                     {plan_.live.text()}));
            return {};
        }
        // A marker that was there before is kept as it is.
        if (absent_there == EntryType::Missing) step(Kind::Marker, {}, absent_entry);
        plan_.notes.push_back(created_note(language(), plan_.live.text()));
        return {};
    }

    SwitchItem& item_;  // its paths go to the plan
    bool live_present_;
    ItemPlan& plan_;
    EntryPaths paths_;
    std::string managed_folder_;
    HelperListing& listing_;
    const TargetFolders& folders_;
    std::string name_;
};

std::string not_removed(UiLanguage language, const path& p, IoError error) {
    return p.native() + ": " + io_error_text(language, error);
}

// A helper to remove, with what shows that it is the plan's own.
struct Superseded {
    std::string name;
    MadeProof proof;
};

// One helper, as a tree where it is a folder.
void remove_one(const TargetFolders& folders, const OpenFolder& folder, const Superseded& helper, CleanedUp& cleaned) {
    auto removed = remove_made_entry(folders.ops(), folder, helper.name, helper.proof);
    if (!removed) {
        cleaned.failures.push_back(not_removed(folders.language(), folder.path() / helper.name, removed.error()));
    } else if (removed.value()) {
        cleaned.left.push_back(left_as_it_is_text(folders.language(), *removed.value()));
    }
}

// Most helpers are files: each is looked at, and those that are the plans' own go together. A folder
// goes as a tree.
void remove_helpers(const TargetFolders& folders, const OpenFolder& folder, const std::vector<Superseded>& helpers,
                    CleanedUp& cleaned) {
    FolderOps& ops = folders.ops();
    const UiLanguage language = folders.language();
    std::vector<std::string> files;
    for (const Superseded& helper : helpers) {
        const path helper_path = folder.path() / helper.name;
        auto info = ops.entry_info(folder, helper.name);
        if (!info) {
            cleaned.failures.push_back(not_removed(language, helper_path, info.error()));
            continue;
        }
        if (info.value().type == EntryType::Missing) continue;
        if (info.value().type == EntryType::Folder) {
            remove_one(folders, folder, helper, cleaned);
            continue;
        }
        auto proven = is_made_entry(ops, helper.proof, info.value(), folder);
        if (!proven) {
            cleaned.failures.push_back(not_removed(language, helper_path, proven.error()));
        } else if (proven.value()) {
            files.push_back(helper.name);
        } else {
            cleaned.left.push_back(left_as_it_is_text(language, helper_path));
        }
    }
    const auto removed = ops.remove_files(folder, files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (removed[i] || removed[i].error().code == ENOENT) continue;
        // A folder put at its name since it was looked at: not the file that was.
        if (removed[i].error().code == EISDIR) {
            cleaned.left.push_back(left_as_it_is_text(language, folder.path() / files[i]));
        } else {
            cleaned.failures.push_back(not_removed(language, folder.path() / files[i], removed[i].error()));
        }
    }
}

// What the plan moves aside only until it is complete: the set version it replaces, the earlier
// backup and the marker it supersedes.
bool superseded(StepEntry entry) {
    return entry == old_entry || entry == backup_old_entry || entry == absent_old_entry;
}

}  // namespace

MadeProof made_proof(const ItemPlan& plan, StepEntry at, std::int64_t begun_ns) {
    // A folder copy whose removal was begun is no longer its plan's staged copy (undo_plans).
    if (at == staged_entry)
        return {plan.staged_identity.inode != 0 ? plan.staged_identity : plan.seen_at(staged_entry), begun_ns};
    if (at == absent_entry) return {plan.seen_at(absent_entry), begun_ns};
    for (const PlannedStep& s : plan.steps) {
        if (s.kind != Kind::Rename || s.to != at) continue;
        // The staged name holds the entry that was live once the copy took its place.
        const bool was_live = s.from == live_entry || s.from == staged_entry;
        return {was_live ? plan.live_seen : plan.seen_at(s.from)};
    }
    return {};
}

std::vector<StepEntry> superseded_helpers(const ItemPlan& plan) {
    std::vector<StepEntry> found;
    for (const PlannedStep& s : plan.steps) {
        if (s.kind == Kind::Rename && superseded(s.to)) found.push_back(s.to);
    }
    return found;
}

namespace {

// Names the helpers of many targets a batch at a time: all at once they would take room beside the
// plans. A batch is large enough for the removal to run on all its threads.
constexpr std::size_t helpers_per_batch = 1024;

// clean_up of the plans of targets in one folder. Only what a step of a plan moved there is named:
// the other helper names were never made.
void clean_up_folder(const std::vector<ItemPlan>& plans, std::span<const std::uint32_t> in_folder,
                     const TargetFolders& folders, CleanedUp& cleaned) {
    const std::string folder_path = EntryPaths(plans[in_folder.front()]).managed_folder();
    const OpenFolder* managed = folders.held(folder_path);
    if (managed == nullptr) return;
    std::vector<Superseded> helpers;
    for (const std::uint32_t plan : in_folder) {
        const EntryPaths paths(plans[plan]);
        for (StepEntry helper : superseded_helpers(plans[plan]))
            helpers.push_back({paths.helper_name(helper), made_proof(plans[plan], helper, 0)});
        if (helpers.size() >= helpers_per_batch) {
            remove_helpers(folders, *managed, helpers, cleaned);
            helpers.clear();
        }
    }
    if (!helpers.empty()) remove_helpers(folders, *managed, helpers, cleaned);
    // Still holding backups is what a managed folder usually does. One in a folder the user has made
    // read-only stays, empty or not: the switch gave the write permission back before it was placed,
    // and an empty managed folder holds nothing to lose (the next switch there removes it).
    const auto removed = folders.remove_empty_folder(folder_path);
    const int code = removed ? 0 : removed.error().code;
    const bool stays = code == ENOTEMPTY || code == EEXIST || code == ENOENT || code == EACCES || code == EPERM;
    if (code != 0 && !stays) cleaned.failures.push_back(not_removed(folders.language(), folder_path, removed.error()));
}

// The entry that was live goes to `to` instead of `planned`: from the staged name once the copy has
// taken its place, or from the live name where nothing takes its place or it goes first.
void redirect_live_aside(ItemPlan& plan, StepEntry planned, StepEntry to) {
    for (PlannedStep& s : plan.steps) {
        const bool was_live = s.from == staged_entry || s.from == live_entry;
        if (s.kind == Kind::Rename && was_live && s.to == planned) s.to = to;
    }
}

// The earlier backup and marker stay where they are; the live entry goes to `aside` instead of
// becoming the backup.
void set_live_aside(ItemPlan& plan, StepEntry aside) {
    erase_if(plan.steps, [](const PlannedStep& s) { return s.from == backup_entry || s.from == absent_entry; });
    redirect_live_aside(plan, backup_entry, aside);
}

// The two entries themselves, never followed.
bool same_entries(FolderOps& ops, const InFolder& a, const InFolder& b) {
    auto walk_a = walk_entry(ops, *a.folder, a.name);
    auto walk_b = walk_entry(ops, *b.folder, b.name);
    return same_content(ops, *walk_a, *walk_b);
}

// The live entry and a set's version where its path leads.
bool live_is_version(FolderOps& ops, const InFolder& live, const path& version, SourceReader& versions) {
    auto walk_version = versions.walk(version);
    if (!walk_version) return false;
    auto walk_live = walk_entry(ops, *live.folder, live.name);
    return same_content(ops, *walk_live, *walk_version.value());
}

// Whether the live entry holds what one of the target's set versions holds. What a switch puts in
// place is a copy, never a link: a link is the user's own.
bool live_is_a_version(FolderOps& ops, const JudgedEntries& entries, SourceReader& versions) {
    if (!entries.live) return false;
    const auto live = ops.entry_info(*entries.live->folder, entries.live->name);
    if (!live || live.value().type == EntryType::Link) return false;
    return std::ranges::any_of(entries.set_versions.expanded(), [&](const std::string& version) {
        return live_is_version(ops, *entries.live, version, versions);
    });
}

// The live entry was a set's version: it goes aside like one and is dropped once the switch is done.
void move_set_version_aside(UiLanguage language, ItemPlan& plan) {
    set_live_aside(plan, old_entry);
    plan.notes.push_back(
        fill(bilingual(language,
                       "{} enthielt die Version eines Configsets, nicht das Original; was vom Original "
                       "aufbewahrt ist, bleibt, wie es ist.",
                       "{} held a config set's version, not the original; what is kept of the "
                       "original stays as it is."),
             {plan.live.text()}));
}

// The user changed the original: it becomes the backup, and the earlier backup is kept beside it.
void keep_earlier_backup(UiLanguage language, ItemPlan& plan, StepEntry kept) {
    for (PlannedStep& s : plan.steps) {
        if (s.kind == Kind::Rename && s.from == backup_entry && s.to == backup_old_entry) s.to = kept;
    }
    plan.notes.push_back(fill(bilingual(language, "Die frühere Sicherung von {} wurde als {} aufbewahrt.",
                                        "The earlier backup of {} was kept as {}."),
                              {plan.live.text(), plan.path(kept)}));
}

// Nothing says what the live entry is: it is kept for the user to decide, the original's backup stays.
void keep_unknown_live_aside(UiLanguage language, ItemPlan& plan, StepEntry kept) {
    set_live_aside(plan, kept);
    plan.notes.push_back(fill(bilingual(language,
                                        "state.json konnte nicht sagen, was unter {} aktiv war, und es glich weder der "
                                        "Sicherung des Originals noch der Version eines Configsets: Es wurde als {} "
                                        "aufbewahrt, und was vom Original aufbewahrt ist, bleibt, wie es ist.",
                                        "state.json could not say what was live at {}, and it matched neither the "
                                        "backup of the original nor a config set's version: it was kept as {}, and "
                                        "what is kept of the original stays as it is."),
                              {plan.live.text(), plan.path(kept)}));
}

// What state.json took for a set's version may be the user's own: it is kept for the user to decide
// instead of being dropped.
void keep_unproven_version_aside(UiLanguage language, ItemPlan& plan, StepEntry kept) {
    redirect_live_aside(plan, old_entry, kept);
    plan.notes.push_back(fill(bilingual(language,
                                        "{} enthielt nicht, was state.json dort verzeichnete (die Version eines "
                                        "Configsets oder deren bearbeitete Kopie): Es könnte das Original sein und "
                                        "wurde daher als {} aufbewahrt.",
                                        "{} did not hold what state.json recorded there (a config set's version or "
                                        "its edited copy): it may be the original, so it was kept as {}."),
                              {plan.live.text(), plan.path(kept)}));
}

// The live entry, taken for a set's version, is one when it is the copy state.json recorded, or that
// copy changed in place (a file of it is still the very file the copy made), or holds what the backup
// of the original or any set's version holds, so that dropping it loses nothing.
LiveOriginal judge_live_version(FolderOps& ops, const JudgedEntries& entries, SourceReader& versions,
                                const Clock& clock) {
    if (!entries.live) return LiveOriginal::NotTheVersion;
    const std::int64_t taken_ns = clock.record_time_ns();
    auto walk = walk_entry(ops, *entries.live->folder, entries.live->name);
    const auto taken = walk_fingerprint(ops, *walk, entries.copy_record, taken_ns);
    if (taken && entries.recorded && taken.value().value == *entries.recorded) return LiveOriginal::Original;
    if (taken && entries.copy_record && shares_a_file(taken.value().record, *entries.copy_record))
        return LiveOriginal::Original;
    if (entries.backup && same_entries(ops, *entries.backup, *entries.live)) return LiveOriginal::Original;
    if (live_is_a_version(ops, entries, versions)) return LiveOriginal::Original;
    return LiveOriginal::NotTheVersion;
}

}  // namespace

EntryPaths::EntryPaths(const ItemPlan& plan) : plan_(plan) {
    const PathSplit split = plan.live.split();
    folder_ = split.folder;
    name_ = split.name;
}

void EntryPaths::append_managed_folder(std::string& text) const { quendrel::append_managed_folder(text, folder_); }

std::string EntryPaths::managed_folder() const {
    std::string folder;
    append_managed_folder(folder);
    return folder;
}

void EntryPaths::append_helper_name(std::string& text, StepEntry entry) const {
    append_helper_file_name(text, name_, suffix_of(entry.kind));
    if (entry.number != 0) {
        text += '-';
        text += std::to_string(entry.number);
    }
}

std::string EntryPaths::helper_name(StepEntry entry) const {
    std::string name;
    append_helper_name(name, entry);
    return name;
}

void EntryPaths::append(std::string& text, StepEntry entry) const {
    switch (entry.kind) {
        case Entry::None: return;
        case Entry::Live: plan_.live.append_to(text); return;
        case Entry::Version: plan_.version.append_to(text); return;
        case Entry::Text:
            if (entry.number < plan_.texts.size()) text += plan_.texts[entry.number];
            return;
        case Entry::Staged:
        case Entry::Old:
        case Entry::Backup:
        case Entry::BackupOld:
        case Entry::Absent:
        case Entry::AbsentOld: break;
    }
    append_managed_folder(text);
    text += '/';
    append_helper_name(text, entry);
}

std::string EntryPaths::operator()(StepEntry entry) const {
    // Room for any helper at once: "/.quendrel/", the longest suffix and a number "-N" beside the
    // live path's text, instead of growing the text part by part.
    constexpr std::size_t helper_room = 2 + managed_folder_name.size() + 1 + absent_old_suffix.size() + 11;
    std::string spelled;
    spelled.reserve(plan_.live.size() + helper_room);
    append(spelled, entry);
    return spelled;
}

std::string ItemPlan::path(StepEntry entry) const { return EntryPaths(*this)(entry); }

std::optional<StepEntry> ItemPlan::own_entry(std::string_view p) const {
    if (p == live) return live_entry;
    if (!version.empty() && p == version) return StepEntry{Entry::Version};
    const EntryPaths paths(*this);
    for (Entry helper : helper_entries) {
        const std::string spelled = paths(StepEntry{helper});
        if (!p.starts_with(spelled)) continue;
        if (p.size() == spelled.size()) return StepEntry{helper};
        if (auto number = kept_number(p.substr(spelled.size()))) return StepEntry{helper, *number};
    }
    return std::nullopt;
}

StepEntry ItemPlan::named(std::string_view p) {
    if (p.empty()) return {};
    if (auto own = own_entry(p)) return *own;
    const auto known = std::ranges::find(texts, p);
    if (known != texts.end()) return StepEntry{Entry::Text, static_cast<std::uint32_t>(known - texts.begin())};
    texts.emplace_back(p);
    return StepEntry{Entry::Text, static_cast<std::uint32_t>(texts.size() - 1)};
}

void ItemPlan::saw(StepEntry at, const EntryIdentity& identity) {
    if (at == live_entry) {
        live_seen = identity;
    } else {
        seen.push_back({at, identity});
    }
}

EntryIdentity ItemPlan::seen_at(StepEntry at) const {
    if (at == live_entry) return live_seen;
    // The latest kept, the list read backwards.
    for (std::size_t i = seen.size(); i-- > 0;) {
        if (seen[i].at == at) return seen[i].identity;
    }
    return {};
}

void ItemPlan::add_step(PlannedStep::Kind kind, std::string_view from, std::string_view to) {
    if (kind == Kind::Copy && version.empty() && !from.empty() && !own_entry(from)) version = from;
    const StepEntry from_entry = named(from);
    steps.push_back({kind, from_entry, named(to)});
}

bool helper_names_collide(const path& live, const path& other_live) {
    const std::string name = name_of(live).native(), other_name = name_of(other_live).native();
    for (std::string_view suffix : helper_suffixes) {
        for (std::string_view other_suffix : helper_suffixes) {
            if (helper_file_name(name, suffix) == helper_file_name(other_name, other_suffix)) return true;
        }
    }
    return false;
}

Result<PlannedItems, SwitchError> plan_items(std::vector<SwitchItem> items, const std::vector<bool>& live_present,
                                             const LiveCandidates& candidates, const TargetFolders& folders) {
    PlannedItems planned;
    planned.plans.reserve(items.size());
    HelperListing listing(folders);
    for (std::size_t i = 0; i < items.size(); ++i) {
        SwitchItem& item = items[i];
        ItemPlan& plan = planned.plans.emplace_back(
            ItemPlan{item.target_id, std::move(item.live), item.kind, item.new_source.has_value(), {}, {}, {}});
        if (auto planned_steps = Planner(item, live_present[i], plan, listing, folders).plan(); !planned_steps)
            return Result<PlannedItems, SwitchError>::failure(planned_steps.error());
        if (plan.live_to_judge) {
            const bool version = item.version_live;
            planned.judged.emplace_back(
                i, JudgedEntries{{}, {}, candidates.set_versions(item.target_id), candidates.live_unknown(), version,
                                 version ? candidates.recorded(item.target_id) : std::nullopt});
        }
    }
    return planned;
}

LiveOriginal judge_live_original(FolderOps& ops, const ItemPlan& plan, const JudgedEntries& entries,
                                 SourceReader& versions, const Clock& clock) {
    if (!plan.live_to_judge) return LiveOriginal::Original;
    if (entries.version_recorded) return judge_live_version(ops, entries, versions, clock);
    const bool earlier_backup =
        std::ranges::any_of(plan.steps, [](const PlannedStep& s) { return s.from == backup_entry; });
    if (earlier_backup && entries.backup && entries.live && same_entries(ops, *entries.backup, *entries.live))
        return LiveOriginal::Original;
    if (live_is_a_version(ops, entries, versions)) return LiveOriginal::SetVersion;
    if (entries.live_unknown) return LiveOriginal::Unknown;
    return earlier_backup ? LiveOriginal::OriginalWithOlderBackup : LiveOriginal::Original;
}

bool copy_record_agrees(FolderOps& ops, const ItemPlan& plan, const JudgedEntries& entries, SourceReader& versions,
                        const Clock& clock) {
    if (!entries.recorded || !entries.copy_record || entries.copy_record->entries.empty() || !entries.live)
        return false;
    // What a switch puts in place is a copy, never a link: a link is the user's own.
    const auto live = ops.entry_info(*entries.live->folder, entries.live->name);
    const EntryType copy_type = plan.kind == TargetKind::File ? EntryType::File : EntryType::Folder;
    if (!live || live.value().type != copy_type) return false;
    const RecordedEntries& copied = entries.copy_record->entries;
    if (plan.kind == TargetKind::File) return copied.size() == 1 && copied.begin()->after == *entries.recorded;
    return std::ranges::any_of(entries.set_versions.expanded(), [&](const std::string& version) {
        const std::int64_t taken_ns = clock.record_time_ns();
        auto walk = versions.walk(version);
        if (!walk) return false;
        const auto taken = walk_fingerprint(ops, *walk.value(), std::nullopt, taken_ns);
        return taken && taken.value().value == *entries.recorded && same_files(taken.value().record.view(), copied);
    });
}

Status<SwitchError> settle_live_original(ItemPlan& plan, LiveOriginal judged, const TargetFolders& folders) {
    switch (judged) {
    case LiveOriginal::Original:
        return {};
    case LiveOriginal::SetVersion:
        move_set_version_aside(folders.language(), plan);
        return {};
    case LiveOriginal::OriginalWithOlderBackup:
    case LiveOriginal::Unknown:
    case LiveOriginal::NotTheVersion:
        break;
    }
    auto kept = unused_helper_number(folders, plan.path(backup_entry));
    if (!kept) return Status<SwitchError>::failure(kept.error());
    const StepEntry kept_entry{Entry::Backup, kept.value()};
    if (judged == LiveOriginal::OriginalWithOlderBackup) {
        keep_earlier_backup(folders.language(), plan, kept_entry);
    } else if (judged == LiveOriginal::Unknown) {
        keep_unknown_live_aside(folders.language(), plan, kept_entry);
    } else {
        keep_unproven_version_aside(folders.language(), plan, kept_entry);
    }
    return {};
}

void place_by_two_renames(ItemPlan& plan) {
    for (std::size_t i = 0; i + 1 < plan.steps.size(); ++i) {
        PlannedStep& swap = plan.steps[i];
        PlannedStep& aside = plan.steps[i + 1];
        if (swap.kind != Kind::Exchange || aside.kind != Kind::Rename || aside.from != staged_entry) continue;
        swap = {Kind::Rename, live_entry, aside.to};
        aside = {Kind::Rename, staged_entry, live_entry};
    }
}

Checked<std::uint32_t> unused_helper_number(const TargetFolders& folders, const std::string& helper) {
    for (std::uint32_t number = 2;; ++number) {
        auto taken = entry_exists(folders, helper + "-" + std::to_string(number));
        if (!taken) return Checked<std::uint32_t>::failure(taken.error());
        if (!taken.value()) return number;
    }
}

std::vector<path> superseded_left(const std::vector<ItemPlan>& plans, const TargetFolders& folders) {
    std::vector<path> left;
    for (const ItemPlan& plan : plans) {
        const EntryPaths paths(plan);
        for (StepEntry helper : superseded_helpers(plan)) {
            std::string spelled = paths(helper);
            auto there = folders.entry_info(spelled);
            if (there && there.value().type != EntryType::Missing) left.emplace_back(std::move(spelled));
        }
    }
    return left;
}

CleanedUp clean_up(const std::vector<ItemPlan>& plans, const TargetFolders& folders) {
    CleanedUp cleaned;
    // Folder by folder, whatever the order of the plans: targets in one folder share its managed folder.
    std::vector<std::uint32_t> order(plans.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    const auto folder_of = [&plans](std::uint32_t plan) { return plans[plan].live.split().folder; };
    std::ranges::sort(order, {}, folder_of);
    for (auto run = order.cbegin(); run != order.cend();) {
        const auto in_folder = [&](std::uint32_t plan) { return folder_of(plan) == folder_of(*run); };
        const auto run_end = std::find_if_not(run, order.cend(), in_folder);
        clean_up_folder(plans, {run, run_end}, folders, cleaned);
        run = run_end;
    }
    return cleaned;
}

}  // namespace quendrel
