#include "switcher/switch_files.h"

#include <algorithm>
#include <future>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <unordered_set>

#include "base/language_flag.h"
#include "base/text_format.h"
#include "paths/managed_folder.h"
#include "platform/ownership.h"
#include "switcher/file_tree.h"
#include "switcher/fingerprint.h"
#include "switcher/lent_write.h"
#include "switcher/live_checks.h"
#include "switcher/source_compare.h"
#include "switcher/switch_error.h"
#include "switcher/switch_journal_file.h"
#include "switcher/switch_plan.h"
#include "switcher/tree_stream.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Step = Status<SwitchError>;
template <class T>
using Checked = Result<T, SwitchError>;

Step fail(SwitchError error) { return Step::failure(std::move(error)); }

Step refusal(std::string message) { return fail(SwitchError{std::move(message), false}); }

std::string with_path(const path& p, std::string_view text) { return fill("{}: {}", {p.native(), text}); }

bool takes_part(const SwitchItem& item) {
    return !same_source(item.old_source, item.new_source) || (item.reapply && item.new_source.has_value());
}

// Absolute and below the root: a relative path would depend on the current folder, and a root
// folder cannot be moved aside.
bool switchable(const path& p) { return p.is_absolute() && p.lexically_normal().has_relative_path(); }

Step refuse_device(const path& p) {
    return refusal(with_path(p, bilingual("Gerätedateien können nicht kopiert werden.",
                                          "Device files cannot be copied.")));
}

// Copying never opens a device file; finding one now keeps the switch from stopping halfway.
Step check_no_devices(const path& folder) {
    auto names = file_ops().list_folder(folder);
    if (!names) return fail(switch_error_for(folder, names.error()));
    for (const auto& name : names.value()) {
        const path entry = folder / name;
        auto type = entry_type_checked(entry);
        if (!type) return fail(type.error());
        if (type.value() == EntryType::Device) return refuse_device(entry);
        if (type.value() == EntryType::Folder) {
            if (auto checked = check_no_devices(entry); !checked) return checked;
        }
    }
    return {};
}

Step refuse_missing(const SwitchItem& item, const path& source) {
    const std::string reason = item.new_source
        ? bilingual("Die Datei des Configsets fehlt", "The config set file is missing")
        : bilingual("Die Sicherung des Originals fehlt", "The backup of the original is missing");
    return refusal(reason + ": " + source.string());
}

Step check_item(const SwitchItem& item) {
    for (const path* p : {&item.live, item.new_source ? &*item.new_source : nullptr}) {
        if (p != nullptr && !switchable(*p)) {
            return refusal(with_path(*p, bilingual("Nur absolute Pfade unterhalb des Stammordners können "
                                                   "umgeschaltet werden.",
                                                   "Only absolute paths below the root folder can be switched.")));
        }
    }
    const path source = source_path_for(item.live, item.new_source);
    // An original that was a link is kept as that link, never followed.
    if (!item.new_source) {
        auto backup = entry_type_checked(source);
        if (!backup) return fail(backup.error());
        if (backup.value() == EntryType::Link) return {};
    }
    auto info = file_ops().resolved_info(source);
    if (!info) return fail(switch_error_for(source, info.error()));
    const EntryType wanted = item.kind == TargetKind::Folder ? EntryType::Folder : EntryType::File;
    if (info.value().type == EntryType::Device) return refuse_device(source);
    if (info.value().type == wanted) {
        if (wanted == EntryType::File) return {};
        auto resolved = file_ops().resolve_links(source);
        if (!resolved) return fail(switch_error_for(source, resolved.error()));
        return check_no_devices(resolved.value());
    }
    if (!item.new_source) {
        auto absent = entry_type_checked(managed_path(item.live, absent_suffix));
        if (!absent) return fail(absent.error());
        if (absent.value() == EntryType::File) return {};
    }
    return refuse_missing(item, source);
}

// A version that a run as root puts in place of someone's file belongs to that someone, as the file did.
Checked<CopyOwnership> version_ownership(const path& live, bool gives_files_away) {
    if (!gives_files_away) return CopyOwnership{};
    auto info = file_ops().entry_info(live);
    if (!info) return Checked<CopyOwnership>::failure(switch_error_for(live, info.error()));
    if (info.value().type == EntryType::Missing) return CopyOwnership{};
    return CopyOwnership{CopyOwnership::Kind::Given, info.value().owner, info.value().group};
}

// How far a running switch got, besides what its plans say.
struct Progress {
    // Per plan, how many of its steps were begun: a copy or marker counts from its start, so that what
    // it made in part is removed too; a rename once it is done. The undo is that many steps of each plan.
    std::vector<std::size_t> begun;
    WriteLoans loans;
    bool gives_files_away;  // asked once, not for every file
    HeldFolders staging_folders;  // many items share their folders
};

Step stage(const PlannedStep& step, ItemPlan& plan, Progress& progress) {
    const bool folder = plan.kind == TargetKind::Folder;
    // A set version is fingerprinted while it is copied; the original needs no fingerprint and comes
    // back exactly as it was: a link as that link, with its owner, group and mode.
    if (plan.set_version) {
        auto ownership = version_ownership(plan.live, progress.gives_files_away);
        if (!ownership) return fail(ownership.error());
        auto copied = copy_with_fingerprint(step.from, step.to, folder, ownership.value(), &progress.staging_folders);
        if (!copied) return fail(switch_error_for(step.to, copied.error()));
        plan.fingerprint = copied.value();
    } else if (auto copied = stream_entry(step.from, &step.to, nullptr, {CopyOwnership::Kind::Source},
                                          &progress.staging_folders);
               !copied) {
        return fail(switch_error_for(step.to, copied.error()));
    }
    // A copy of a read-only folder can only be moved into place with write permission of its own.
    if (folder) {
        if (auto lent = lend_write_to_copy(plan, step.to, progress.loans); !lent) return lent;
    }
    return {};
}

// Runs step `index` of plan `item`.
Step run_step(std::vector<ItemPlan>& plans, std::size_t item, std::size_t index, Progress& progress) {
    ItemPlan& plan = plans[item];
    const PlannedStep& step = plan.steps[index];
    switch (step.kind) {
        case PlannedStep::Kind::Copy:
            progress.begun[item] = index + 1;
            return stage(step, plan, progress);
        case PlannedStep::Kind::Marker:
            progress.begun[item] = index + 1;
            if (auto written = file_ops().write_file(step.to, ""); !written)
                return fail(switch_error_for(step.to, written.error()));
            return {};
        case PlannedStep::Kind::Rename:
            if (auto renamed = file_ops().rename(step.from, step.to); !renamed)
                return fail(switch_error_for(step.from, renamed.error()));
            progress.begun[item] = index + 1;
            return {};
    }
    return {};
}

// Where the item's staging ends: every copy and marker, and the leftovers parked before them. The
// renames after it make the staged content live, so it must be on disk before them.
std::size_t staging_end(const ItemPlan& plan) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        if (plan.steps[i].kind != PlannedStep::Kind::Rename) end = i + 1;
    }
    return end;
}

Step run_steps(std::vector<ItemPlan>& plans, std::size_t item, std::size_t first, std::size_t end,
               Progress& progress) {
    for (std::size_t i = first; i < end; ++i) {
        if (auto done = run_step(plans, item, i, progress); !done) return done;
    }
    return {};
}

// The folders it makes are in the plan already: the undo removes them again when they are empty.
Step stage_item(std::vector<ItemPlan>& plans, std::size_t item, Progress& progress) {
    const path managed = managed_folder_of(plans[item].live);
    if (auto made = make_folders(managed); !made) return fail(switch_error_for(managed, made.error()));
    return run_steps(plans, item, 0, staging_end(plans[item]), progress);
}

// One flush per file system that holds a managed folder: the staged copies, or the renames, of every
// item on it at once. The target's own folder lies on the same file system, as a rename needs.
Step flush_file_systems(const std::vector<ItemPlan>& plans) {
    std::set<std::uint64_t> flushed;
    std::unordered_set<std::string> seen;  // many targets share a managed folder
    for (const ItemPlan& plan : plans) {
        const path managed = managed_folder_of(plan.live);
        if (!seen.insert(managed.native()).second) continue;
        auto info = file_ops().entry_info(managed);
        if (!info) return fail(switch_error_for(managed, info.error()));
        if (!flushed.insert(info.value().device).second) continue;
        if (auto synced = file_ops().sync_file_system(managed); !synced)
            return fail(switch_error_for(managed, synced.error()));
    }
    return {};
}

// Copies again the staged versions whose files were changed since they were staged.
Step restage(std::vector<ItemPlan>& plans, const std::vector<path>& changed, Progress& progress) {
    for (ItemPlan& plan : plans) {
        for (const PlannedStep& step : plan.steps) {
            const bool stale = step.kind == PlannedStep::Kind::Copy &&
                               std::ranges::any_of(changed, [&](const path& p) { return same_source(p, step.from); });
            if (!stale) continue;
            if (auto removed = remove_path(step.to); !removed) return fail(switch_error_for(step.to, removed.error()));
            if (auto staged = stage(step, plan, progress); !staged) return staged;
        }
    }
    return {};
}

// What the live entries that the plans take for originals turn out to be (judge_live_original), one
// answer per plan. The comparisons read them in full, so they run beside the staging, on a thread of
// their own when a folder is among them; files are compared on the spot when the answer is wanted.
using JudgedOriginals = std::future<std::vector<LiveOriginal>>;

JudgedOriginals judge_live_originals(const std::vector<ItemPlan>& plans, const std::vector<const SwitchItem*>& items) {
    const auto judge = [&plans, &items] {
        std::vector<LiveOriginal> judged;
        for (std::size_t i = 0; i < plans.size(); ++i) judged.push_back(judge_live_original(plans[i], *items[i]));
        return judged;
    };
    const bool folder = std::ranges::any_of(
        plans, [](const ItemPlan& plan) { return plan.live_to_judge && plan.kind == TargetKind::Folder; });
    if (folder) {
        try {
            return std::async(std::launch::async, judge);
        } catch (const std::system_error&) {
            // No thread to be had: judged on the spot.
        }
    }
    return std::async(std::launch::deferred, judge);
}

// Changes the plans whose live entry is not simply the original, and journals them before anything
// is placed.
Step settle_live_originals(SwitchJournal& planned, JudgedOriginals& judged_originals) {
    const auto judged = judged_originals.get();
    bool changed = false;
    for (std::size_t i = 0; i < planned.items.size(); ++i) {
        if (judged[i] == LiveOriginal::Original) continue;
        if (auto settled = settle_live_original(planned.items[i], judged[i]); !settled) return settled;
        changed = true;
    }
    return changed ? write_journal(planned) : Step{};
}

// Stages every item, settles what the live originals are, flushes, puts every item in place, flushes:
// each copy is on disk before the rename that makes it live, and each rename before the journal is
// marked as placed.
Step apply_plans(SwitchJournal& planned, const std::vector<const SwitchItem*>& items,
                 const BeforePlacing& before_placing, Progress& progress) {
    std::vector<ItemPlan>& plans = planned.items;
    auto judged = judge_live_originals(plans, items);
    for (std::size_t i = 0; i < plans.size(); ++i) {
        if (auto staged = stage_item(plans, i, progress); !staged) return staged;
    }
    // A question to the user may come next: what is copied again after it is looked up anew.
    progress.staging_folders = {};
    if (before_placing) {
        auto changed = before_placing();
        if (!changed) return fail(changed.error());
        if (auto restaged = restage(plans, changed.value(), progress); !restaged) return restaged;
    }
    if (auto settled = settle_live_originals(planned, judged); !settled) return settled;
    if (auto flushed = flush_file_systems(plans); !flushed) return flushed;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        if (auto placed = run_steps(plans, i, staging_end(plans[i]), plans[i].steps.size(), progress); !placed)
            return placed;
    }
    return flush_file_systems(plans);
}

// Undoes what was done and gives back the write permission taken. The journal on disk goes only when
// everything is back as it was; otherwise the next start finds it and tries again.
SwitchError roll_back_switch(SwitchError error, const std::vector<ItemPlan>& plans, const Progress& progress) {
    auto failures = undo_plans(plans, progress.begun);
    const auto not_given_back = give_back_write(progress.loans, plans, false);
    failures.insert(failures.end(), not_given_back.begin(), not_given_back.end());
    if (failures.empty()) remove_journal();
    return with_rollback_failures(std::move(error), failures);
}

// Whether the journal on disk says the switch is placed, though marking it reported a failure (the
// flush after the rename failed): then it is complete, and undoing it would go against the record.
bool marked_placed_after_all() {
    const auto found = find_journal();
    return !found || (found.value() && found.value()->placed);
}

// Journals the plans, then carries them out, all or nothing.
Result<SwitchOutcome, SwitchError> carry_out(SwitchJournal planned, const std::vector<const SwitchItem*>& items,
                                             const RecordOutcome& record, const BeforePlacing& before_placing) {
    using Outcome = Result<SwitchOutcome, SwitchError>;
    const std::vector<ItemPlan>& plans = planned.items;
    auto loans = write_loans(plans);
    if (!loans) return Outcome::failure(loans.error());
    planned.lent = std::move(loans.value());
    if (auto written = write_journal(planned); !written) return Outcome::failure(written.error());
    Progress progress{std::vector<std::size_t>(plans.size()), planned.lent, may_give_files_away(), {}};
    const auto undo = [&](SwitchError error) { return Outcome::failure(roll_back_switch(std::move(error), plans, progress)); };
    if (auto lent = lend_write(progress.loans); !lent) return undo(lent.error());
    if (auto applied = apply_plans(planned, items, before_placing, progress); !applied) return undo(applied.error());
    // From here on the switch is complete, never undone: the journal on disk says so, with the
    // fingerprints of what was copied. Only once state.json records it are the helpers cleared; until
    // then a start after a crash finishes it from the journal.
    if (auto marked = mark_journal_placed(planned); !marked && !marked_placed_after_all()) return undo(marked.error());
    SwitchOutcome outcome;
    for (const ItemPlan& plan : plans) {
        outcome.notes.insert(outcome.notes.end(), plan.notes.begin(), plan.notes.end());
        outcome.switched.push_back(plan.target_id);
    }
    if (!record(planned, outcome)) return outcome;
    clean_up(plans);
    const auto not_given_back = give_back_write(progress.loans, plans, true);
    outcome.notes.insert(outcome.notes.end(), not_given_back.begin(), not_given_back.end());
    if (not_given_back.empty()) remove_journal();  // else the next start tries again
    return outcome;
}
}  // namespace

path source_path_for(const path& live, const std::optional<path>& source) {
    return source ? *source : managed_path(live, backup_suffix);
}

Result<SwitchOutcome, SwitchError> switch_files(const std::vector<SwitchItem>& items,
                                                const std::vector<OtherTarget>& others, const StateChange& change,
                                                const RecordOutcome& record, const BeforePlacing& before_placing) {
    using Outcome = Result<SwitchOutcome, SwitchError>;
    std::vector<const SwitchItem*> selected, unselected;
    for (const auto& item : items) (takes_part(item) ? selected : unselected).push_back(&item);
    for (const SwitchItem* item : selected) {
        if (auto checked = check_item(*item); !checked) return Outcome::failure(checked.error());
    }
    auto live_present = check_live_sides(selected, unselected, others);
    if (!live_present) return Outcome::failure(live_present.error());
    auto plans = plan_items(selected, live_present.value());
    if (!plans) return Outcome::failure(plans.error());
    if (plans.value().empty()) {
        SwitchOutcome outcome;
        record({change, {}, {}}, outcome);
        return outcome;
    }
    return carry_out({change, std::move(plans.value()), {}}, selected, record, before_placing);
}

}  // namespace quendrel
