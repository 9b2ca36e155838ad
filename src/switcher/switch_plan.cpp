#include "switcher/switch_plan.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/ui_language.h"
#include "base/text_format.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "switcher/file_tree.h"
#include "switcher/switch_error.h"
#include "switcher/switch_files.h"
#include "switcher/target_folders.h"
#include "switcher/tree_compare.h"

namespace quendrel {
namespace {

using std::filesystem::path;
template <class T>
using Checked = Result<T, SwitchError>;
using Kind = PlannedStep::Kind;

// The helper entries of one target in its managed folder: what managed_path gives, with the folder
// and the name worked out once for all six.
struct HelperNames {
    explicit HelperNames(const path& live)
        : folder(managed_folder_of(live)),
          name(name_of(live).native()),
          staged(helper(new_suffix)),
          old(helper(old_suffix)),
          backup(helper(backup_suffix)),
          backup_old(helper(backup_old_suffix)),
          absent(helper(absent_suffix)),
          absent_old(helper(absent_old_suffix)) {}
    path folder;
    std::string name;
    path staged, old, backup, backup_old, absent, absent_old;

private:
    path helper(std::string_view suffix) const { return folder / helper_file_name(name, suffix); }
};

Checked<bool> entry_exists(const TargetFolders& folders, const path& p) {
    auto info = folders.entry_info(p);
    if (!info) return Checked<bool>::failure(switch_error_for(folders.language(), p, info.error()));
    return info.value().type != EntryType::Missing;
}

// "{helper}-2", "-3", ...: the first name beside the helper that nothing has.
Checked<path> unused_name(const TargetFolders& folders, const path& helper) {
    for (int number = 2;; ++number) {
        const path candidate = helper.native() + "-" + std::to_string(number);
        auto taken = entry_exists(folders, candidate);
        if (!taken) return Checked<path>::failure(taken.error());
        if (!taken.value()) return candidate;
    }
}

// The names in each managed folder, listed once for all the plans of a switch instead of a look at
// each helper: a name that is not listed is missing. A folder that cannot be listed (missing, or held
// open without permission to list it) is looked at name by name.
class HelperListing {
public:
    explicit HelperListing(const TargetFolders& folders) : folders_(folders) {}

    Checked<bool> exists(const HelperNames& names, std::string_view suffix, const path& helper) {
        const auto* names_there = listing(names.folder);
        if (names_there == nullptr) return entry_exists(folders_, helper);
        return names_there->contains(helper_file_name(names.name, suffix));
    }

    Checked<EntryType> type(const HelperNames& names, std::string_view suffix, const path& helper) {
        const auto* names_there = listing(names.folder);
        if (names_there != nullptr && !names_there->contains(helper_file_name(names.name, suffix)))
            return EntryType::Missing;
        auto info = folders_.entry_info(helper);
        if (!info) return Checked<EntryType>::failure(switch_error_for(folders_.language(), helper, info.error()));
        return info.value().type;
    }

private:
    const std::unordered_set<std::string>* listing(const path& folder) {
        auto found = listings_.find(folder.native());
        if (found == listings_.end()) {
            std::optional<std::unordered_set<std::string>> names;
            if (const OpenFolder* held = folders_.held(folder)) {
                if (auto listed = folders_.ops().list_folder(*held)) names.emplace(listed.value().begin(), listed.value().end());
            }
            found = listings_.emplace(folder.native(), std::move(names)).first;
        }
        return found->second ? &*found->second : nullptr;
    }

    const TargetFolders& folders_;
    std::unordered_map<std::string, std::optional<std::unordered_set<std::string>>> listings_;
};

// A switch of many targets holds all their plans at once: room for the steps of most (the copy, the
// live entry moved aside, the copy moved into place), made larger only for the others.
constexpr std::size_t usual_step_count = 3;

std::string created_note(UiLanguage language, const path& live) {
    return fill(bilingual(language, "{} fehlte und wurde neu angelegt.", "{} was missing and was created."),
                {live.native()});
}

class Planner {
public:
    Planner(const SwitchItem& item, bool live_present, ItemPlan& plan, HelperListing& listing,
            const TargetFolders& folders)
        : item_(item), live_present_(live_present), names_(item.live), plan_(plan), listing_(listing),
          folders_(folders) {}

    Status<SwitchError> plan() {
        plan_.steps.reserve(usual_step_count);
        plan_.new_folders = folders_.missing_down_to(names_.folder);
        if (!plan_.new_folders.empty()) return plan_steps(false, EntryType::Missing);
        auto backup = listing_.exists(names_, backup_suffix, names_.backup);
        if (!backup) return fail(backup.error());
        auto absent = listing_.type(names_, absent_suffix, names_.absent);
        if (!absent) return fail(absent.error());
        if (auto parked = park_leftovers(); !parked) return parked;
        return plan_steps(backup.value(), absent.value());
    }

private:
    static Status<SwitchError> fail(SwitchError error) { return Status<SwitchError>::failure(std::move(error)); }

    void step(Kind kind, const path& from, const path& to) { plan_.steps.push_back({kind, from, to}); }

    // A helper entry found before the switch belongs to nothing the switch knows of: it is kept
    // under a new name instead of being replaced.
    Status<SwitchError> park_leftovers() {
        const std::pair<std::string_view, const path*> helpers[] = {{new_suffix, &names_.staged},
                                                                     {old_suffix, &names_.old},
                                                                     {backup_old_suffix, &names_.backup_old},
                                                                     {absent_old_suffix, &names_.absent_old}};
        for (const auto& [suffix, helper] : helpers) {
            auto exists = listing_.exists(names_, suffix, *helper);
            if (!exists) return fail(exists.error());
            if (!exists.value()) continue;
            auto kept = unused_name(folders_, *helper);
            if (!kept) return fail(kept.error());
            step(Kind::Rename, *helper, kept.value());
            plan_.notes.push_back(
                fill(bilingual(folders_.language(), "Die liegengebliebene Hilfsdatei {} wurde als {} aufbewahrt.",
                               "The leftover helper file {} was kept as {}."),
                     {helper->native(), kept.value().native()}));
        }
        return {};
    }

    Status<SwitchError> plan_steps(bool backup, EntryType absent) {
        // The original did not exist: going back to it leaves the target missing.
        const bool restore_absent = !item_.new_source && !backup && absent == EntryType::File;
        if (!restore_absent) step(Kind::Copy, source_path_for(item_.live, item_.new_source), names_.staged);
        auto aside = live_present_ ? move_live_aside(backup, absent) : note_missing_live(backup, absent, restore_absent);
        if (!aside) return aside;
        if (restore_absent) {
            step(Kind::Rename, names_.absent, names_.absent_old);
        } else {
            step(Kind::Rename, names_.staged, item_.live);
        }
        return {};
    }

    Status<SwitchError> move_live_aside(bool backup, EntryType absent) {
        if (item_.old_source) {
            step(Kind::Rename, item_.live, names_.old);
            return {};
        }
        // The live original becomes the backup, replacing an earlier backup or marker: unless the
        // switch finds it is something else (judge_live_original).
        if (backup) step(Kind::Rename, names_.backup, names_.backup_old);
        if (absent != EntryType::Missing) step(Kind::Rename, names_.absent, names_.absent_old);
        step(Kind::Rename, item_.live, names_.backup);
        plan_.live_to_judge = backup || absent != EntryType::Missing;
        return {};
    }

    Status<SwitchError> note_missing_live(bool backup, EntryType absent, bool restore_absent) {
        if (item_.old_source) {
            if (!restore_absent) plan_.notes.push_back(created_note(folders_.language(), item_.live));
            return {};
        }
        if (backup) {
            plan_.notes.push_back(
                fill(bilingual(folders_.language(), "{} fehlte (vorhandene Sicherung bleibt erhalten).",
                               "{} was missing (existing backup kept)."),
                     {item_.live}));
            return {};
        }
        // A marker that was there before is kept as it is.
        if (absent == EntryType::Missing) step(Kind::Marker, {}, names_.absent);
        plan_.notes.push_back(created_note(folders_.language(), item_.live));
        return {};
    }

    const SwitchItem& item_;
    bool live_present_;
    HelperNames names_;
    ItemPlan& plan_;
    HelperListing& listing_;
    const TargetFolders& folders_;
};

// Which of the plan's entries exist after each number of steps, from the first step's point of view:
// an entry a step creates did not exist before it, an entry a step renames did.
std::vector<std::map<path, bool>> expected_presence(const ItemPlan& plan) {
    std::map<path, bool> present;
    for (const PlannedStep& s : plan.steps) {
        if (s.kind == Kind::Rename) present.try_emplace(s.from, true);
        present.try_emplace(s.to, false);
    }
    std::vector<std::map<path, bool>> after{present};
    for (const PlannedStep& s : plan.steps) {
        if (s.kind == Kind::Rename) present[s.from] = false;
        present[s.to] = true;
        after.push_back(present);
    }
    return after;
}

// Most helpers are files; a folder, or what could not go that way, goes as a tree.
void remove_helpers(FolderOps& ops, const OpenFolder& folder, const std::vector<std::string>& names) {
    const auto removed = ops.remove_files(folder, names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!removed[i] && removed[i].error().code != ENOENT) best_effort(remove_entry(ops, folder, names[i]));
    }
}

// The undo journal of the plan's first `done` steps, as the switch kept it while running.
Journal journal_of(const ItemPlan& plan, std::size_t done) {
    Journal journal;
    for (const path& folder : plan.new_folders) journal.push_back({JournalEntry::Kind::CreatedFolder, folder, {}});
    for (std::size_t i = 0; i < done && i < plan.steps.size(); ++i) {
        const PlannedStep& s = plan.steps[i];
        if (s.kind == Kind::Rename) {
            journal.push_back({JournalEntry::Kind::Rename, s.from, s.to});
        } else {
            journal.push_back({JournalEntry::Kind::Delete, s.to, {}});
        }
    }
    return journal;
}

// What the plan moves aside only until it is complete: the set version it replaces, the earlier
// backup and the marker it supersedes.
std::vector<path> superseded_helpers(const ItemPlan& plan) {
    const HelperNames names(plan.live);
    std::vector<path> superseded;
    for (const PlannedStep& s : plan.steps) {
        if (s.kind != Kind::Rename) continue;
        for (const path* helper : {&names.old, &names.backup_old, &names.absent_old}) {
            if (s.to == *helper) superseded.push_back(*helper);
        }
    }
    return superseded;
}

// The earlier backup and marker stay where they are; the live entry goes to `aside` instead of
// becoming the backup.
void set_live_aside(ItemPlan& plan, const HelperNames& names, const path& aside) {
    std::erase_if(plan.steps, [&](const PlannedStep& s) { return s.from == names.backup || s.from == names.absent; });
    for (PlannedStep& s : plan.steps) {
        if (s.from == plan.live && s.to == names.backup) s.to = aside;
    }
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

// The live entry was a set's version: it goes aside like one and is dropped once the switch is done.
void move_set_version_aside(UiLanguage language, ItemPlan& plan, const HelperNames& names) {
    set_live_aside(plan, names, names.old);
    plan.notes.push_back(
        fill(bilingual(language,
                       "{} enthielt die Version eines Configsets, nicht das Original; was vom Original "
                       "aufbewahrt ist, bleibt, wie es ist.",
                       "{} held a config set's version, not the original; what is kept of the "
                       "original stays as it is."),
             {plan.live}));
}

// The user changed the original: it becomes the backup, and the earlier backup is kept beside it.
void keep_earlier_backup(UiLanguage language, ItemPlan& plan, const HelperNames& names, const path& kept) {
    for (PlannedStep& s : plan.steps) {
        if (s.kind == Kind::Rename && s.from == names.backup && s.to == names.backup_old) s.to = kept;
    }
    plan.notes.push_back(fill(bilingual(language, "Die frühere Sicherung von {} wurde als {} aufbewahrt.",
                                        "The earlier backup of {} was kept as {}."),
                              {plan.live, kept.native()}));
}

// Nothing says what the live entry is: it is kept for the user to decide, the original's backup stays.
void keep_unknown_live_aside(UiLanguage language, ItemPlan& plan, const HelperNames& names, const path& kept) {
    set_live_aside(plan, names, kept);
    plan.notes.push_back(fill(bilingual(language,
                                        "state.json konnte nicht sagen, was unter {} aktiv war, und es glich weder der "
                                        "Sicherung des Originals noch der Version eines Configsets: Es wurde als {} "
                                        "aufbewahrt, und was vom Original aufbewahrt ist, bleibt, wie es ist.",
                                        "state.json could not say what was live at {}, and it matched neither the "
                                        "backup of the original nor a config set's version: it was kept as {}, and "
                                        "what is kept of the original stays as it is."),
                              {plan.live, kept.native()}));
}

}  // namespace


bool helper_names_collide(const path& live, const path& other_live) {
    const std::string name = name_of(live).native(), other_name = name_of(other_live).native();
    for (std::string_view suffix : helper_suffixes) {
        for (std::string_view other_suffix : helper_suffixes) {
            if (helper_file_name(name, suffix) == helper_file_name(other_name, other_suffix)) return true;
        }
    }
    return false;
}

Result<std::vector<ItemPlan>, SwitchError> plan_items(const std::vector<const SwitchItem*>& items,
                                                      const std::vector<bool>& live_present,
                                                      const TargetFolders& folders) {
    std::vector<ItemPlan> plans;
    plans.reserve(items.size());
    HelperListing listing(folders);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SwitchItem* item = items[i];
        ItemPlan& plan = plans.emplace_back(
            ItemPlan{item->target_id, item->live, item->kind, item->new_source.has_value(), {}, {}, {}});
        if (auto planned = Planner(*item, live_present[i], plan, listing, folders).plan(); !planned)
            return Result<std::vector<ItemPlan>, SwitchError>::failure(planned.error());
    }
    return plans;
}

LiveOriginal judge_live_original(FolderOps& ops, const ItemPlan& plan, const SwitchItem& item,
                                 const JudgedEntries& entries, SourceReader& versions) {
    if (!plan.live_to_judge) return LiveOriginal::Original;
    const HelperNames names(plan.live);
    const bool earlier_backup = std::ranges::any_of(plan.steps, [&](const PlannedStep& s) { return s.from == names.backup; });
    if (earlier_backup && entries.backup && entries.live && same_entries(ops, *entries.backup, *entries.live))
        return LiveOriginal::Original;
    // What a switch puts in place is a copy, never a link: a link is the user's own.
    const auto live = entries.live ? ops.entry_info(*entries.live->folder, entries.live->name)
                                   : IoResult<EntryInfo>::failure(IoError{ENOENT});
    if (live && live.value().type != EntryType::Link) {
        for (const std::string& version : item.set_versions.expanded()) {
            if (live_is_version(ops, *entries.live, version, versions)) return LiveOriginal::SetVersion;
        }
    }
    if (item.live_unknown) return LiveOriginal::Unknown;
    return earlier_backup ? LiveOriginal::OriginalWithOlderBackup : LiveOriginal::Original;
}

Status<SwitchError> settle_live_original(ItemPlan& plan, LiveOriginal judged, const TargetFolders& folders) {
    const HelperNames names(plan.live);
    switch (judged) {
    case LiveOriginal::Original:
        return {};
    case LiveOriginal::SetVersion:
        move_set_version_aside(folders.language(), plan, names);
        return {};
    case LiveOriginal::OriginalWithOlderBackup:
    case LiveOriginal::Unknown:
        break;
    }
    auto kept = unused_name(folders, names.backup);
    if (!kept) return Status<SwitchError>::failure(kept.error());
    if (judged == LiveOriginal::OriginalWithOlderBackup) {
        keep_earlier_backup(folders.language(), plan, names, kept.value());
    } else {
        keep_unknown_live_aside(folders.language(), plan, names, kept.value());
    }
    return {};
}

std::optional<std::size_t> steps_done(const ItemPlan& plan, const TargetFolders& folders) {
    const auto expected = expected_presence(plan);
    std::map<path, bool> actual;
    for (const auto& [entry, ignored] : expected.front()) {
        auto exists = entry_exists(folders, entry);
        if (!exists) return std::nullopt;
        actual[entry] = exists.value();
    }
    std::optional<std::size_t> done;
    for (std::size_t count = 0; count < expected.size(); ++count) {
        if (expected[count] != actual) continue;
        if (done) return std::nullopt;  // two points of the plan look alike: no way to tell
        done = count;
    }
    return done;
}

bool placed_as_planned(const ItemPlan& plan, const TargetFolders& folders) {
    const auto superseded = superseded_helpers(plan);
    const auto after_every_step = expected_presence(plan).back();
    for (const auto& [entry, present] : after_every_step) {
        if (entry == plan.live || std::ranges::find(superseded, entry) != superseded.end()) continue;
        auto exists = entry_exists(folders, entry);
        if (!exists || exists.value() != present) return false;
    }
    return true;
}

std::vector<std::string> undo_plans(const std::vector<ItemPlan>& plans, const std::vector<std::size_t>& begun,
                                    const TargetFolders& folders) {
    std::vector<std::string> failures;
    for (std::size_t i = plans.size(); i-- > 0;) {
        const auto failed = roll_back(journal_of(plans[i], begun[i]), folders);
        failures.insert(failures.end(), failed.begin(), failed.end());
    }
    return failures;
}

SupersededHelpers helpers_to_clear(const std::vector<ItemPlan>& plans) {
    // A name alone needs no path of its own. Only what a step of the finished plan moved there is
    // looked for: the other helper names were never made.
    SupersededHelpers helpers;
    for (const ItemPlan& plan : plans) {
        auto& in_folder = helpers[managed_folder_of(plan.live)];
        for (const path& superseded : superseded_helpers(plan)) in_folder.push_back(superseded.filename().native());
    }
    return helpers;
}

void clean_up(const SupersededHelpers& helpers, const TargetFolders& folders) {
    for (const auto& [folder_path, names] : helpers) {
        const OpenFolder* managed = folders.held(folder_path);
        if (managed == nullptr) continue;
        if (!names.empty()) remove_helpers(folders.ops(), *managed, names);
        if (auto where = folders.locate(folder_path)) best_effort(folders.ops().remove_empty_folder(*where.value().folder, where.value().name));
    }
}

}  // namespace quendrel
