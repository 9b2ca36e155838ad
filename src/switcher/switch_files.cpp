#include "switcher/switch_files.h"

#include <algorithm>
#include <cerrno>
#include <future>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "base/ui_language.h"
#include "base/text_format.h"
#include "model/data_dir.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "platform/ownership.h"
#include "platform/source_reader.h"
#include "switcher/file_systems.h"
#include "switcher/file_tree.h"
#include "switcher/fingerprint.h"
#include "switcher/fingerprint_records.h"
#include "switcher/lent_write.h"
#include "switcher/live_checks.h"
#include "switcher/live_findings.h"
#include "switcher/pending_clean_up.h"
#include "switcher/recorded_copies.h"
#include "switcher/source_compare.h"
#include "switcher/switch_error.h"
#include "switcher/switch_journal_file.h"
#include "switcher/switch_plan.h"
#include "switcher/switch_session.h"
#include "switcher/target_folders.h"
#include "switcher/tree_compare.h"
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
    return !item.wanted_is_live || (item.reapply && item.new_source.has_value());
}

// Absolute and below the root: a relative path would depend on the current folder, and a root
// folder cannot be moved aside. Taken from the text as lexically_normal would leave it, where ".."
// goes up a name and never above the root, without the path and its parts for every target.
bool switchable(std::string_view p) {
    if (!p.starts_with('/')) return false;
    std::size_t depth = 0;
    for (std::size_t start = 1; start <= p.size();) {
        const std::size_t end = std::min(p.find('/', start), p.size());
        const std::string_view name = p.substr(start, end - start);
        if (name == "..") {
            depth -= depth > 0 ? 1 : 0;
        } else if (!name.empty() && name != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return depth > 0;
}

Step refuse_device(UiLanguage language, const path& p) {
    return refusal(with_path(
        p, bilingual(language, "Gerätedateien können nicht kopiert werden.", "Device files cannot be copied.")));
}

Step refuse_missing(UiLanguage language, const SwitchItem& item, const path& source) {
    const std::string reason =
        item.new_source
            ? bilingual(language, "Die Datei des Configsets fehlt", "The config set file is missing")
            : bilingual(language, "Die Sicherung des Originals fehlt", "The backup of the original is missing");
    return refusal(reason + ": " + source.string());
}

Step refuse_not_switchable(UiLanguage language, const path& p) {
    return refusal(with_path(p, bilingual(language,
                                          "Nur absolute Pfade unterhalb des Stammordners können "
                                          "umgeschaltet werden.",
                                          "Only absolute paths below the root folder can be switched.")));
}

Step check_paths(UiLanguage language, const SwitchItem& item) {
    if (!switchable(item.live.text())) return refuse_not_switchable(language, item.live.text());
    if (item.new_source && !switchable(item.new_source->text()))
        return refuse_not_switchable(language, item.new_source->text());
    return {};
}

EntryType wanted_type(const SwitchItem& item) {
    return item.kind == TargetKind::Folder ? EntryType::Folder : EntryType::File;
}

// The source's first entry was `first`; a folder is gone through to its end. Copying never opens a
// device file; finding one now keeps the switch from stopping halfway.
Step check_source_walk(UiLanguage language, const SwitchItem& item, const path& source, SourceWalk& walk,
                       const EntryInfo& first) {
    if (first.type == EntryType::Device) return refuse_device(language, source);
    if (first.type != wanted_type(item)) return refuse_missing(language, item, source);
    if (first.type == EntryType::File) return {};
    auto device = first_device(walk, source);
    if (!device) return fail(switch_error_for(language, source, device.error()));
    if (device.value()) return refuse_device(language, *device.value());
    return {};
}

// A set's version, read as every source is read.
Step check_version(UiLanguage language, const SwitchItem& item, SourceReader& sources) {
    const path source = item.new_source->text();
    auto walk = sources.walk(source);
    if (!walk && walk.error().code == ENOENT) return refuse_missing(language, item, source);
    if (!walk) return fail(switch_error_for(language, source, walk.error()));
    auto first = first_entry(*walk.value());
    if (!first) return fail(switch_error_for(language, source, first.error()));
    return check_source_walk(language, item, source, *walk.value(), first.value().info);
}

// The backup of the original, in the managed folder. An original that was a link is kept as that
// link, never followed; an original that did not exist has its marker instead.
Step check_backup(const SwitchItem& item, const TargetFolders& folders) {
    const UiLanguage language = folders.language();
    const path backup = managed_path(item.live.text(), backup_suffix);
    auto info = folders.entry_info(backup);
    if (!info) return fail(switch_error_for(language, backup, info.error()));
    const EntryType type = info.value().type;
    if (type == EntryType::Link) return {};
    if (type == wanted_type(item) || type == EntryType::Device) {
        auto where = folders.locate(backup);
        if (!where) return fail(switch_error_for(language, backup, where.error()));
        auto walk = walk_entry(folders.ops(), *where.value().folder, where.value().name);
        auto first = first_entry(*walk);
        if (!first) return fail(switch_error_for(language, backup, first.error()));
        return check_source_walk(language, item, backup, *walk, first.value().info);
    }
    const path absent_path = managed_path(item.live.text(), absent_suffix);
    auto absent = folders.entry_info(absent_path);
    if (!absent) return fail(switch_error_for(language, absent_path, absent.error()));
    if (absent.value().type == EntryType::File) return {};
    return refuse_missing(language, item, backup);
}

Step check_source(const SwitchItem& item, const TargetFolders& folders, SourceReader& sources) {
    return item.new_source ? check_version(folders.language(), item, sources) : check_backup(item, folders);
}

// Per item, whom a version that a run as root puts in place of someone's file belongs to: that
// someone, as the file did; nothing unless the run may give files away. The owner is the one the
// checks saw under the switch's locks: only root or that owner can give the file away since, and
// whatever is live then is moved aside all the same. Held as runs of items of one owner: the targets
// of a switch of many mostly belong to one user.
class VersionOwners {
public:
    VersionOwners() = default;
    explicit VersionOwners(const std::vector<EntryInfo>& live_seen) {
        if (!may_give_files_away()) return;
        for (std::size_t item = 0; item < live_seen.size(); ++item) {
            const EntryInfo& live = live_seen[item];
            const CopyOwnership owner = live.type == EntryType::Missing
                                            ? CopyOwnership{}
                                            : CopyOwnership{CopyOwnership::Kind::Given, live.owner, live.group};
            if (runs_.empty() || runs_.back().owner != owner) runs_.push_back({item, owner});
        }
    }

    CopyOwnership of(std::size_t item) const {
        if (runs_.empty()) return {};
        return std::prev(std::ranges::upper_bound(runs_, item, {}, &Run::first_item))->owner;
    }

private:
    struct Run {
        std::size_t first_item;
        CopyOwnership owner;
    };

    std::vector<Run> runs_;
};

// How sources are read: through the session's reader, or with this process's rights by a reader whose
// held folder goes when the edit question may have changed the set's files.
class Sources {
public:
    Sources(FileOps& files, SourceReader* given) : files_(files), given_(given) {}
    SourceReader& get() { return given_ != nullptr ? *given_ : *own_; }
    // Whether the session gave a reader of its own (an elevated run's).
    bool given() const { return given_ != nullptr; }
    FileOps& files() const { return files_; }
    void look_anew() { own_ = std::make_unique<DirectSourceReader>(files_); }

private:
    FileOps& files_;
    SourceReader* given_;
    std::unique_ptr<DirectSourceReader> own_ = std::make_unique<DirectSourceReader>(files_);
};

// How far a running switch got, besides what its plans say, and what it acts through.
struct Progress {
    const CoreContext& core;
    TargetFolders& folders;
    Sources& sources;
    // Per plan, how many of its steps were begun: a copy or marker counts from its start, so that what
    // it made in part is removed too; a rename once it is done. The undo is that many steps of each plan.
    std::vector<std::size_t> begun;
    WriteLoans loans;
    VersionOwners version_owners;  // per plan
    // What the data folder recorded of the sources; none in an elevated run, which trusts no record.
    const FingerprintRecords* records;
};

Checked<InFolder> located(const TargetFolders& folders, PathText p) {
    auto where = folders.locate(p);
    if (!where) return Checked<InFolder>::failure(switch_error_for(folders.language(), p.view(), where.error()));
    return where.value();
}

std::optional<RecordView> recorded_source(const Progress& progress, const path& source) {
    if (progress.records == nullptr) return std::nullopt;
    return progress.records->find(source.native());
}

// A set version is fingerprinted while it is copied, and the fingerprint kept in its plan, with the
// records of version and copy; what the version's record vouches for is copied unread. The original
// needs no fingerprint and comes back exactly as it was: a link as that link, with its owner, group
// and mode.
Step copy_source(const PlannedStep& step, ItemPlan& plan, std::size_t item, const InFolder& to, Progress& progress) {
    const bool folder = plan.kind == TargetKind::Folder;
    const path source = plan.path(step.from);
    if (plan.set_version) {
        const CopyOwnership ownership = progress.version_owners.of(item);
        const std::int64_t taken_ns = record_time_now();  // before the walk looks at any entry
        auto walk = progress.sources.get().walk(source);
        if (!walk) return fail(switch_error_for(progress.folders.language(), source, walk.error()));
        const auto earlier = recorded_source(progress, source);
        auto copied =
            copy_with_record(progress.folders.ops(), *walk.value(), to, folder, ownership, earlier, taken_ns);
        if (!copied) return fail(switch_error_for(progress.folders.language(), plan.path(step.to), copied.error()));
        plan.fingerprint = copied.value().fingerprint;
        if (tells_more(copied.value().source, earlier)) plan.version_record = std::move(copied.value().source);
        plan.copy_record = std::move(copied.value().copy);
        return {};
    }
    auto from = located(progress.folders, source);
    if (!from) return fail(from.error());
    FolderOps& ops = progress.folders.ops();
    auto walk = walk_entry(ops, *from.value().folder, from.value().name);
    auto first = first_entry(*walk);
    IoStatus copied = first ? stream_entry(ops, *walk, first.value(), &to, nullptr, {CopyOwnership::Kind::Source})
                            : IoStatus::failure(first.error());
    if (!copied) return fail(switch_error_for(progress.folders.language(), plan.path(step.to), copied.error()));
    return {};
}

// Stages the copy step of plan `item`.
Step stage(const PlannedStep& step, ItemPlan& plan, std::size_t item, Progress& progress) {
    auto to = located(progress.folders, plan.path(step.to));
    if (!to) return fail(to.error());
    if (auto copied = copy_source(step, plan, item, to.value(), progress); !copied) return copied;
    // A copy of a read-only folder can only be moved into place with write permission of its own.
    if (plan.kind == TargetKind::Folder) {
        if (auto lent = lend_write_to_copy(progress.folders.ops(), progress.folders.language(), plan, to.value(),
                                           progress.loans);
            !lent)
            return lent;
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
            return stage(step, plan, item, progress);
        case PlannedStep::Kind::Marker: {
            const std::string marker = plan.path(step.to);
            auto to = located(progress.folders, marker);
            if (!to) return fail(to.error());
            // An entry already there is not the switch's; one made but not closed is, and the undo
            // removes it.
            auto written = progress.folders.ops().make_empty_file(*to.value().folder, to.value().name);
            if (written || written.error().code != EEXIST) progress.begun[item] = index + 1;
            if (!written) return fail(switch_error_for(progress.folders.language(), marker, written.error()));
            return {};
        }
        case PlannedStep::Kind::Rename: {
            const EntryPaths paths(plan);
            const std::string from = paths(step.from);
            if (auto renamed = progress.folders.rename(from, paths(step.to)); !renamed)
                return fail(switch_error_for(progress.folders.language(), from, renamed.error()));
            progress.begun[item] = index + 1;
            if (step.to.kind == StepEntry::Kind::Live) follow_copy_into_place(plan, progress.folders);
            return {};
        }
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
    for (const path& folder : progress.folders.missing_down_to(EntryPaths(plans[item]).managed_folder())) {
        if (auto made = progress.folders.create(folder); !made) return made;
    }
    return run_steps(plans, item, 0, staging_end(plans[item]), progress);
}

// Copies again the staged versions whose files were changed since they were staged.
Step restage(std::vector<ItemPlan>& plans, const std::vector<path>& changed, Progress& progress) {
    for (std::size_t item = 0; item < plans.size(); ++item) {
        ItemPlan& plan = plans[item];
        for (const PlannedStep& step : plan.steps) {
            if (step.kind != PlannedStep::Kind::Copy) continue;
            const path source = plan.path(step.from);
            if (std::ranges::none_of(changed, [&](const path& p) { return same_source(p, source); })) continue;
            const path staged_path = plan.path(step.to);
            auto staged = located(progress.folders, staged_path);
            if (!staged) return fail(staged.error());
            if (auto removed = remove_entry(progress.folders.ops(), *staged.value().folder, staged.value().name);
                !removed)
                return fail(switch_error_for(progress.folders.language(), staged_path, removed.error()));
            if (auto again = stage(step, plan, item, progress); !again) return again;
        }
    }
    return {};
}

// What the live entries that the plans take for originals or set versions turn out to be
// (judge_live_original), one answer per plan, with what each was judged by. The comparisons read them
// in full, so they run beside the staging, on a thread of their own when a folder is among them; files
// are compared on the spot when the answer is wanted. An elevated run's reader serves one walk at a
// time: its versions are compared on the spot too.
struct JudgedOriginals {
    std::shared_ptr<const std::vector<std::pair<std::size_t, JudgedEntries>>> entries;
    std::future<std::vector<LiveOriginal>> answers;
};

JudgedOriginals judge_live_originals(const std::vector<ItemPlan>& plans,
                                     std::vector<std::pair<std::size_t, JudgedEntries>> to_judge,
                                     const TargetFolders& folders, Sources& sources,
                                     const FingerprintRecords* records) {
    // Found before the staging adds folders: the judgement only reads what it was given. Only the
    // plans with a live entry to judge need them, and most switches have none; shared, not copied, by
    // whichever thread judges.
    for (auto& [i, found] : to_judge) {
        const std::string live_path = plans[i].live.text();
        if (auto live = folders.locate(live_path)) found.live = live.value();
        if (auto backup = folders.locate(managed_path(live_path, backup_suffix))) found.backup = backup.value();
        if (found.version_recorded && records != nullptr) found.copy_record = records->find(live_path);
    }
    auto entries = std::make_shared<const std::vector<std::pair<std::size_t, JudgedEntries>>>(std::move(to_judge));
    FolderOps& ops = folders.ops();
    const auto judge_with = [&ops, &plans, entries](SourceReader& versions) {
        std::vector<LiveOriginal> judged(plans.size(), LiveOriginal::Original);
        for (const auto& [i, found] : *entries) judged[i] = judge_live_original(ops, plans[i], found, versions);
        return judged;
    };
    const bool folder = std::ranges::any_of(
        plans, [](const ItemPlan& plan) { return plan.live_to_judge && plan.kind == TargetKind::Folder; });
    if (folder && !sources.given()) {
        try {
            return {entries, std::async(std::launch::async, [judge_with, &files = sources.files()] {
                        DirectSourceReader own(files);
                        return judge_with(own);
                    })};
        } catch (const std::system_error&) {
            // No thread to be had: judged on the spot.
        }
    }
    return {entries,
            std::async(std::launch::deferred, [judge_with, &sources] { return judge_with(sources.get()); })};
}

// Changes the plans whose live entry is not simply what they take it for, and journals them before
// anything is placed. An entry kept aside as not being a set's version is judged again when the edit
// question copied edits into the sets meanwhile: it may be one now.
Step settle_live_originals(SwitchJournal& planned, JudgedOriginals& judged_originals, bool versions_changed,
                           const Progress& progress) {
    auto judged = judged_originals.answers.get();
    if (versions_changed) {
        for (const auto& [i, found] : *judged_originals.entries) {
            if (judged[i] == LiveOriginal::NotTheVersion)
                judged[i] =
                    judge_live_original(progress.folders.ops(), planned.items[i], found, progress.sources.get());
        }
    }
    bool changed = false;
    for (std::size_t i = 0; i < planned.items.size(); ++i) {
        if (judged[i] == LiveOriginal::Original) continue;
        if (auto settled = settle_live_original(planned.items[i], judged[i], progress.folders); !settled) return settled;
        changed = true;
    }
    return changed ? write_journal(progress.core, planned) : Step{};
}

// Stages every item, settles what the live originals are (being judged meanwhile), flushes, puts every
// item in place: each copy is on disk before the rename that makes it live. Answers the file systems
// whose flush makes the renames durable; the caller flushes them.
Checked<FileSystems> apply_plans(SwitchJournal& planned, JudgedOriginals& judged, const BeforePlacing& before_placing,
                                 Progress& progress) {
    using Applied = Checked<FileSystems>;
    std::vector<ItemPlan>& plans = planned.items;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        if (auto staged = stage_item(plans, i, progress); !staged) return Applied::failure(staged.error());
    }
    bool versions_changed = false;
    if (before_placing) {
        auto changed = before_placing();
        if (!changed) return Applied::failure(changed.error());
        // A question to the user came first: what is copied again is looked up anew.
        progress.sources.look_anew();
        if (auto restaged = restage(plans, changed.value(), progress); !restaged)
            return Applied::failure(restaged.error());
        versions_changed = !changed.value().empty();
    }
    if (auto settled = settle_live_originals(planned, judged, versions_changed, progress); !settled)
        return Applied::failure(settled.error());
    auto file_systems = file_systems_of(plans, progress.folders);
    if (!file_systems) return file_systems;
    if (auto flushed = flush_file_systems(file_systems.value(), progress.folders); !flushed)
        return Applied::failure(flushed.error());
    for (std::size_t i = 0; i < plans.size(); ++i) {
        if (auto placed = run_steps(plans, i, staging_end(plans[i]), plans[i].steps.size(), progress); !placed)
            return Applied::failure(placed.error());
    }
    return file_systems;
}

// Undoes what was done and gives back the write permission taken. The journal on disk goes only when
// everything is back as it was; otherwise, or when it cannot be removed, the next start finds it and
// settles it (an undo of nothing, then). An undo left halfway keeps the write permission, which the
// next start needs to go on with it.
SwitchError roll_back_switch(SwitchError error, const std::vector<ItemPlan>& plans, const Progress& progress) {
    auto failures = undo_plans(plans, progress.begun, progress.folders);
    if (failures.empty()) failures = give_back_write(progress.loans, plans, false, progress.folders);
    if (failures.empty()) best_effort(remove_journal(progress.core));
    return with_rollback_failures(progress.folders.language(), std::move(error), failures);
}

IoStatus committed(IoResult<PendingDataFile>& written) {
    return written ? written.value().commit() : IoStatus::failure(written.error());
}

// Whether the journal on disk says the switch is placed, though marking it reported a failure (the
// flush after the rename failed): then it is complete, and undoing it would go against the record.
bool marked_placed_after_all(const CoreContext& core) {
    const auto found = find_journal(core);
    return !found || (found.value() && found.value()->placed);
}

// Journals the plans, then carries them out, all or nothing.
Result<SwitchOutcome, SwitchError> carry_out(const CoreContext& core, SwitchJournal planned,
                                             std::vector<std::pair<std::size_t, JudgedEntries>> to_judge,
                                             VersionOwners owners, const RecordOutcome& record,
                                             const BeforePlacing& before_placing,
                                             TargetFolders& folders, Sources& sources, const FingerprintRecords* records) {
    using Outcome = Result<SwitchOutcome, SwitchError>;
    const std::vector<ItemPlan>& plans = planned.items;
    auto loans = write_loans(plans, folders, sources.get());
    if (!loans) return Outcome::failure(loans.error());
    planned.lent = std::move(loans.value());
    planned.begun_ns = record_time_now();  // before any folder is made
    if (auto written = write_journal(core, planned); !written) return Outcome::failure(written.error());
    Progress progress{core, folders, sources, std::vector<std::size_t>(plans.size()), planned.lent,
                      std::move(owners), sources.given() ? nullptr : records};
    const auto undo = [&](SwitchError error) { return Outcome::failure(roll_back_switch(std::move(error), plans, progress)); };
    if (auto lent = lend_write(progress.loans, folders); !lent) return undo(lent.error());
    auto judged = judge_live_originals(plans, std::move(to_judge), folders, sources, progress.records);
    auto applied = apply_plans(planned, judged, before_placing, progress);
    if (!applied) return undo(applied.error());
    // The placed journal, with the fingerprints of what was copied, and state.json's new text are
    // written before the flush that makes the renames durable, so that it makes their bytes durable too
    // (on a file system it does not reach they are flushed as they are written). Each is put in place
    // only after it, with a flush of its folder: every rename is durable before the journal says the
    // switch is placed, and that before state.json names the new set, which a start after a crash
    // between could otherwise find with a journal it rolls back.
    const std::set<std::uint64_t> flushed_later = devices_of(applied.value());
    auto placed_journal = write_placed_journal(core, planned, flushed_later);
    if (!placed_journal) return undo(placed_journal.error());
    auto new_state = record.write_state(planned, flushed_later);
    if (auto flushed = flush_file_systems(applied.value(), folders); !flushed) return undo(flushed.error());
    // From here on the switch is complete, never undone: the journal on disk says so. Only once
    // state.json records it are the helpers cleared; until then a start after a crash finishes it from
    // the journal.
    if (auto marked = mark_journal_placed(core, placed_journal.value()); !marked && !marked_placed_after_all(core))
        return undo(marked.error());
    SwitchOutcome outcome;
    for (const ItemPlan& plan : plans) {
        outcome.notes.insert(outcome.notes.end(), plan.notes.begin(), plan.notes.end());
        outcome.switched.push_back(plan.target_id);
    }
    if (!record.recorded(planned, outcome, committed(new_state))) return outcome;
    outcome.clean_up = std::make_shared<PendingCleanUp>(core, std::move(folders), std::move(planned.items), progress.loans);
    return outcome;
}

// Whether an item resting on its original is looked at: its path must be one a switch can work on.
bool looked_at(const SwitchItem& item) { return rests_on_original(item) && switchable(item.live.text()); }

// Every check before anything changes: the paths, the folders reached and locked, what is live where
// state.json may be wrong (which decides what takes part), the sources, the live side. Answers what is
// at each live path of the items that take part, in their order (check_live_sides).
Checked<std::vector<EntryInfo>> check_everything(std::vector<SwitchItem>& items, const LiveCandidates& candidates,
                                                 const std::vector<OtherTarget>& others, TargetFolders& folders,
                                                 SourceReader& sources, const path& data_folder,
                                                 FingerprintCache* records) {
    using Checks = Checked<std::vector<EntryInfo>>;
    for (const SwitchItem& item : items) {
        if (!takes_part(item)) continue;
        if (auto checked = check_paths(folders.language(), item); !checked) return Checks::failure(checked.error());
    }
    std::vector<SwitchItem*> to_look_at;
    to_look_at.reserve(items.size());
    for (SwitchItem& item : items) {
        if (takes_part(item)) {
            if (auto reached = folders.reach(item.live.split().folder); !reached)
                return Checks::failure(reached.error());
            if (item.version_live) to_look_at.push_back(&item);
        } else if (looked_at(item)) {
            // A folder that cannot be reached has nothing to look at that a switch could change.
            if (folders.reach(item.live.split().folder)) to_look_at.push_back(&item);
        }
    }
    if (auto locked = folders.lock(switch_lock_wait); !locked) return Checks::failure(locked.error());
    if (auto found = find_what_is_live(to_look_at, candidates, folders, sources, records); !found)
        return Checks::failure(found.error());
    // Made at their size: a switch of many targets looks at many.
    std::vector<SwitchItem*> selected;
    std::vector<const SwitchItem*> unselected;
    const auto taking_part = static_cast<std::size_t>(std::ranges::count_if(items, takes_part));
    selected.reserve(taking_part);
    unselected.reserve(items.size() - taking_part);
    for (SwitchItem& item : items) {
        if (takes_part(item)) {
            selected.push_back(&item);
        } else {
            unselected.push_back(&item);
        }
    }
    for (const SwitchItem* item : selected) {
        if (auto checked = check_source(*item, folders, sources); !checked) return Checks::failure(checked.error());
    }
    auto live_seen = check_live_sides({selected.begin(), selected.end()}, unselected, others, folders, data_folder);
    if (live_seen)
        mark_versions_to_judge(selected, live_seen.value(), candidates, records ? &records->records() : nullptr);
    return live_seen;
}
}  // namespace

Result<SwitchOutcome, SwitchError> switch_files(const CoreContext& core, std::vector<SwitchItem> items,
                                                const LiveCandidates& candidates,
                                                const std::vector<OtherTarget>& others, const StateChange& change,
                                                const RecordOutcome& record, const BeforePlacing& before_placing,
                                                SourceReader* source_reader, FingerprintCache* records) {
    using Outcome = Result<SwitchOutcome, SwitchError>;
    TargetFolders folders(core.files, acting_user_id(), core.language());
    Sources sources(core.files, source_reader);
    std::vector<bool> live_present;
    VersionOwners owners;
    {
        // Held only as long as it is needed: a switch of many targets looks at many.
        auto live_seen =
            check_everything(items, candidates, others, folders, sources.get(), core.data_folder, records);
        if (!live_seen) return Outcome::failure(live_seen.error());
        live_present.reserve(live_seen.value().size());
        for (const EntryInfo& live : live_seen.value()) live_present.push_back(live.type != EntryType::Missing);
        owners = VersionOwners(live_seen.value());
    }
    StateChange recorded = change;
    for (const SwitchItem& item : items) {
        if (item.found == LiveFinding::Original) recorded.originals_found.push_back(item.target_id);
    }
    // The selected items, in their order, are all that planning needs; it takes them over, and they
    // go once it is done.
    std::erase_if(items, [](const SwitchItem& item) { return !takes_part(item); });
    auto planned = plan_items(std::move(items), live_present, candidates, folders);
    if (!planned) return Outcome::failure(planned.error());
    if (planned.value().plans.empty()) {
        SwitchOutcome outcome;
        const SwitchJournal nothing_placed{recorded, {}, {}};
        auto new_state = record.write_state(nothing_placed, {});
        record.recorded(nothing_placed, outcome, committed(new_state));
        return outcome;
    }
    return carry_out(core, {recorded, std::move(planned.value().plans), {}}, std::move(planned.value().judged),
                     std::move(owners), record, before_placing, folders, sources,
                     records ? &records->records() : nullptr);
}

}  // namespace quendrel
