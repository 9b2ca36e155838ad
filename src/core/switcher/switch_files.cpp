#include "switcher/switch_files.h"

#include <algorithm>
#include <cerrno>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "base/ui_language.h"
#include "base/text_format.h"
#include "model/data_dir.h"
#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "platform/source_reader.h"
#include "switcher/file_systems.h"
#include "switcher/file_tree.h"
#include "switcher/fingerprint.h"
#include "switcher/fingerprint_records.h"
#include "switcher/lent_write.h"
#include "switcher/live_checks.h"
#include "switcher/live_findings.h"
#include "switcher/pending_clean_up.h"
#include "switcher/plan_progress.h"
#include "switcher/recorded_copies.h"
#include "switcher/source_compare.h"
#include "switcher/switch_error.h"
#include "switcher/switch_journal_file.h"
#include "switcher/switch_plan.h"
#include "switcher/switch_session.h"
#include "switcher/target_folders.h"
#include "switcher/tree_compare.h"
#include "switcher/tree_stream.h"
#include "switcher/trusted_walk.h"
#include "switcher/undo_plans.h"

namespace quendrel {
namespace {

using std::filesystem::path;
using Step = Status<SwitchError>;
template <class T>
using Checked = Result<T, SwitchError>;

Step fail(SwitchError error) { return Step::failure(std::move(error)); }

std::string joined_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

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

// A set's version that is there, but a file where the target is a folder or the other way round, is
// named so, as the window names it.
Step refuse_other_kind(UiLanguage language, const SwitchItem& item, const path& source) {
    if (item.kind == TargetKind::Folder)
        return refusal(fill(bilingual(language, "{} ist kein vorhandener Ordner.", "{} is not an existing folder."),
                            {source.native()}));
    return refusal(
        fill(bilingual(language, "{} ist keine vorhandene Datei.", "{} is not an existing file."), {source.native()}));
}

Step refuse_not_switchable(UiLanguage language, const path& p) {
    return refusal(with_path(p, bilingual(language,
                                          "Nur absolute Pfade unterhalb des Stammordners können "
                                          "umgeschaltet werden.",
                                          "Only absolute paths below the root folder can be switched.")));
}

// state.json records a set's version at the target, but the folder it lies in is not there: a drive not
// mounted yet or a folder renamed for a while, whose backup or marker of the original no look can
// reach. Nothing can be put back or moved aside there, and a folder made anew in its place would stand
// in the way of the one that comes back.
Step refuse_folder_away(UiLanguage language, const SwitchItem& item) {
    return refusal(fill(bilingual(language,
                                  "{}: Der Ordner ist nicht vorhanden, doch state.json verzeichnet unter {} die "
                                  "Version eines Configsets, und was vom Original aufbewahrt ist, liegt ebenfalls in "
                                  "diesem Ordner. Es wurde nichts verändert; schalte erneut um, sobald der Ordner "
                                  "wieder da ist.",
                                  "{}: The folder is not there, yet state.json records a config set's version at {}, "
                                  "and what is kept of the original lies in that folder too. Nothing was changed; "
                                  "switch again once the folder is back."),
                        {std::string(item.live.split().folder), item.live.text()}));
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
    if (first.type != wanted_type(item))
        return item.new_source ? refuse_other_kind(language, item, source) : refuse_missing(language, item, source);
    if (first.type == EntryType::File) return {};
    auto device = first_device(walk, source);
    if (!device) return fail(source_error_for(language, source, device.error()));
    if (device.value()) return refuse_device(language, *device.value());
    return {};
}

// A set's version, read as every source is read.
Step check_version(UiLanguage language, const SwitchItem& item, SourceReader& sources) {
    const path source = item.new_source->text();
    auto walk = sources.walk(source);
    if (!walk && walk.error().code == ENOENT) return refuse_missing(language, item, source);
    if (!walk) return fail(source_error_for(language, source, walk.error()));
    auto first = first_entry(*walk.value());
    if (!first) return fail(source_error_for(language, source, first.error()));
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
    VersionOwners(const std::vector<EntryInfo>& live_seen, bool gives_files_away) {
        if (!gives_files_away) return;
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
    SwitchJournal& journal;  // its items are the plans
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
// and mode. The copy's identity goes to the plan as soon as its entry is made.
Step copy_source(const PlannedStep& step, ItemPlan& plan, std::size_t item, const InFolder& to, Progress& progress) {
    const bool folder = plan.kind == TargetKind::Folder;
    const path source = plan.path(step.from);
    if (plan.set_version) {
        const CopyOwnership ownership = progress.version_owners.of(item);
        const std::int64_t taken_ns = progress.core.clock.record_time_ns();  // before the walk looks at any entry
        auto walk = progress.sources.get().walk(source);
        if (!walk) return fail(switch_error_for(progress.folders.language(), source, walk.error()));
        const auto earlier = recorded_source(progress, source);
        auto copied = copy_with_record(progress.folders.ops(), *walk.value(), to, folder, ownership, earlier, taken_ns,
                                       &plan.staged_identity);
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
    IoStatus copied = first ? stream_entry(ops, *walk, first.value(), &to, nullptr, {CopyOwnership::Kind::Source},
                                           &plan.staged_identity)
                            : IoStatus::failure(first.error());
    if (!copied) return fail(switch_error_for(progress.folders.language(), plan.path(step.to), copied.error()));
    return {};
}

// Stages the copy step of plan `item`. The copy's identity, kept as it is made, names it in the
// journal before anything is swapped into place.
Step stage(const PlannedStep& step, ItemPlan& plan, std::size_t item, Progress& progress) {
    auto to = located(progress.folders, plan.path(step.to));
    if (!to) return fail(to.error());
    plan.staged_identity = {};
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

Step run_step(std::vector<ItemPlan>& plans, std::size_t item, std::size_t index, Progress& progress);

// Why users besides the user and root can write the folder of the plan's target; nothing when none can.
Checked<std::optional<std::string>> other_writers_of(const ItemPlan& plan, TargetFolders& folders) {
    using Writers = Checked<std::optional<std::string>>;
    const std::string_view folder = plan.live.split().folder;
    const OpenFolder* held = folders.held(folder);
    if (held == nullptr) return Writers::failure(switch_error_for(folders.language(), path(folder), IoError{ENOENT}));
    auto info = folders.ops().folder_info(*held);
    if (!info) return Writers::failure(switch_error_for(folders.language(), path(folder), info.error()));
    return folders.trust().other_writers(*held, info.value());
}

Step refuse_free_name(UiLanguage language, const ItemPlan& plan, const std::string& other_writers) {
    return refusal(fill(bilingual(language,
                                  "{}: Dieses Dateisystem kann zwei Einträge nicht in einem Schritt tauschen, und {}: "
                                  "Ein anderer Benutzer könnte den Namen {} nehmen, solange er frei ist. Hier wird "
                                  "nicht umgeschaltet.",
                                  "{}: This file system cannot swap two entries in one step, and {}: another user "
                                  "could take the name {} while it is free. It is not switched here."),
                        {std::string(plan.live.split().folder), other_writers, plan.live.text()}));
}

// The plan's copy has just taken the live entry's place: it is as the switch leaves it before anything
// else happens.
Step now_in_place(ItemPlan& plan, const Progress& progress) {
    follow_copy_into_place(plan, progress.folders);
    return make_placed_copy_read_only(plan, progress.loans, progress.folders);
}

// The file system of plan `item` cannot swap: its copy, and those of the later plans on that file
// system, go in by two renames, the name free between them. Only where no one but the user and root
// can write the folder, and with the journal saying so before the first of them.
Step place_by_renames_from(std::vector<ItemPlan>& plans, std::size_t item, Progress& progress) {
    auto writers = other_writers_of(plans[item], progress.folders);
    if (!writers) return fail(writers.error());
    if (writers.value()) return refuse_free_name(progress.folders.language(), plans[item], *writers.value());
    const std::uint64_t device = plans[item].staged_identity.device;
    std::string_view checked_folder;
    bool others_write = false;
    for (std::size_t i = item; i < plans.size(); ++i) {
        ItemPlan& plan = plans[i];
        if (plan.staged_identity.device != device || placing_step(plan) == plan.steps.size()) continue;
        if (plan.live.split().folder != checked_folder) {
            auto later = other_writers_of(plan, progress.folders);
            if (!later) return fail(later.error());
            checked_folder = plan.live.split().folder;
            others_write = later.value().has_value();
        }
        // A folder others can write keeps its swap, and is refused when it comes to it.
        if (!others_write) place_by_two_renames(plan);
    }
    return write_journal(progress.core, progress.journal);
}

// Swaps the staged copy with the live entry: at every instant the target's name holds one of them.
Step place_by_exchange(std::vector<ItemPlan>& plans, std::size_t item, std::size_t index, Progress& progress) {
    ItemPlan& plan = plans[item];
    const EntryPaths paths(plan);
    const PlannedStep& step = plan.steps[index];
    const std::string live = paths(step.to);
    auto swapped = progress.folders.exchange(paths(step.from), live);
    if (!swapped && cannot_exchange(swapped.error())) {
        if (auto renaming = place_by_renames_from(plans, item, progress); !renaming) return renaming;
        return run_step(plans, item, index, progress);
    }
    if (!swapped) return fail(switch_error_for(progress.folders.language(), live, swapped.error()));
    progress.begun[item] = index + 1;
    return now_in_place(plan, progress);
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
            // An entry already there is not the switch's, and the undo leaves it; the marker it made
            // is told by its identity.
            auto written = progress.folders.ops().make_empty_file(*to.value().folder, to.value().name);
            if (written || written.error().code != EEXIST) progress.begun[item] = index + 1;
            if (!written) return fail(switch_error_for(progress.folders.language(), marker, written.error()));
            plan.saw(step.to, identity_of(written.value()));
            return {};
        }
        case PlannedStep::Kind::Rename: {
            const EntryPaths paths(plan);
            const std::string from = paths(step.from), to = paths(step.to);
            // An entry in the way is named, not the one that could not go there.
            if (auto renamed = progress.folders.rename(from, to); !renamed)
                return fail(switch_error_for(progress.folders.language(), renamed.error().code == EEXIST ? to : from,
                                             renamed.error()));
            progress.begun[item] = index + 1;
            if (index == placing_step(plan)) return now_in_place(plan, progress);
            return {};
        }
        case PlannedStep::Kind::Exchange:
            return place_by_exchange(plans, item, index, progress);
    }
    return {};
}

// Where the item's staging ends: every copy and marker, and the leftovers parked before them. The
// steps after it make the staged content live, so it must be on disk before them.
std::size_t staging_end(const ItemPlan& plan) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        const PlannedStep::Kind kind = plan.steps[i].kind;
        if (kind == PlannedStep::Kind::Copy || kind == PlannedStep::Kind::Marker) end = i + 1;
    }
    return end;
}

// The leftovers parked before anything is staged: the renames at the start of its staging.
std::size_t parking_end(const ItemPlan& plan) {
    const std::size_t end = staging_end(plan);
    std::size_t parked = 0;
    while (parked < end && plan.steps[parked].kind == PlannedStep::Kind::Rename) ++parked;
    return parked;
}

Step run_steps(std::vector<ItemPlan>& plans, std::size_t item, std::size_t first, std::size_t end,
               Progress& progress) {
    for (std::size_t i = first; i < end; ++i) {
        if (auto done = run_step(plans, item, i, progress); !done) return done;
    }
    return {};
}

// The folders it makes are in the plan already: the undo removes them again when they are empty. The
// leftovers it parks are parked durably before anything is staged at their names: a power cut that
// took the parking back would put a leftover where a staged copy is.
Step stage_item(std::vector<ItemPlan>& plans, std::size_t item, Progress& progress) {
    const std::string managed = EntryPaths(plans[item]).managed_folder();
    for (const path& folder : progress.folders.missing_down_to(managed)) {
        if (auto made = progress.folders.create(folder); !made) return made;
    }
    const std::size_t parked = parking_end(plans[item]);
    if (parked > 0) {
        if (auto done = run_steps(plans, item, 0, parked, progress); !done) return done;
        const OpenFolder* folder = progress.folders.held(managed);
        const IoStatus synced =
            folder != nullptr ? progress.folders.ops().sync_folder(*folder) : IoStatus::failure(IoError{ENOENT});
        if (!synced) return fail(switch_error_for(progress.folders.language(), managed, synced.error()));
    }
    return run_steps(plans, item, parked, staging_end(plans[item]), progress);
}

// Copies again the staged versions whose files were changed since they were staged.
Step restage(std::vector<ItemPlan>& plans, const std::vector<path>& changed, Progress& progress) {
    if (changed.empty()) return {};
    for (std::size_t item = 0; item < plans.size(); ++item) {
        ItemPlan& plan = plans[item];
        for (const PlannedStep& step : plan.steps) {
            if (step.kind != PlannedStep::Kind::Copy) continue;
            const path source = plan.path(step.from);
            if (std::ranges::none_of(changed, [&](const path& p) { return same_source(p, source); })) continue;
            const path staged_path = plan.path(step.to);
            auto staged = located(progress.folders, staged_path);
            if (!staged) return fail(staged.error());
            auto removed = remove_made_entry(progress.folders.ops(), *staged.value().folder, staged.value().name,
                                             made_proof(plan, step.to, progress.journal.begun_ns));
            if (!removed) return fail(switch_error_for(progress.folders.language(), staged_path, removed.error()));
            // Something else took the copy's name since it was made: the undo names it, and leaves it.
            if (removed.value()) return fail(switch_error_for(progress.folders.language(), staged_path, IoError{ESTALE}));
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
                                     const TargetFolders& folders, Sources& sources, const Clock& clock,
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
    const auto judge_with = [&ops, &plans, &clock, entries](SourceReader& versions) {
        std::vector<LiveOriginal> judged(plans.size(), LiveOriginal::Original);
        for (const auto& [i, found] : *entries)
            judged[i] = judge_live_original(ops, plans[i], found, versions, clock);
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

// Changes the plans whose live entry is not simply what they take it for; the journal written before
// placing holds the changes. An entry kept aside as not being a set's version is judged again when the
// edit question copied edits into the sets meanwhile: it may be one now. Where the user chose to lose
// its edits and the record of the copy agrees with state.json, it is that copy changed, and goes.
Step settle_live_originals(SwitchJournal& planned, JudgedOriginals& judged_originals, const EditsSettled& edits,
                           const Progress& progress) {
    auto judged = judged_originals.answers.get();
    FolderOps& ops = progress.folders.ops();
    for (const auto& [i, found] : *judged_originals.entries) {
        if (judged[i] != LiveOriginal::NotTheVersion) continue;
        const ItemPlan& plan = planned.items[i];
        if (!edits.copied_into.empty())
            judged[i] = judge_live_original(ops, plan, found, progress.sources.get(), progress.core.clock);
        const bool dropped = std::ranges::find(edits.dropped, plan.target_id) != edits.dropped.end();
        if (judged[i] == LiveOriginal::NotTheVersion && dropped &&
            copy_record_agrees(ops, plan, found, progress.sources.get(), progress.core.clock))
            judged[i] = LiveOriginal::Original;
    }
    for (std::size_t i = 0; i < planned.items.size(); ++i) {
        if (judged[i] == LiveOriginal::Original) continue;
        if (auto settled = settle_live_original(planned.items[i], judged[i], progress.folders); !settled) return settled;
    }
    return {};
}

// Makes every staged copy durable, and the journal that names each copy (where the copy is tells how
// far placing got) with them, in one flush of each file system, before anything is swapped into place.
Step make_staging_durable(SwitchJournal& planned, const FileSystems& file_systems, const Progress& progress) {
    auto staged = write_staged_journal(progress.core, planned, devices_of(file_systems));
    if (!staged) return fail(staged.error());
    if (auto flushed = flush_file_systems(file_systems, progress.folders); !flushed) return flushed;
    return commit_staged_journal(progress.core, staged.value());
}

// Stages every item, settles what the live originals are (being judged meanwhile), flushes, puts every
// item in place: each copy is on disk, and named by the journal, before the step that makes it live.
// Answers the file systems whose flush makes the placing durable; the caller flushes them.
Checked<FileSystems> apply_plans(SwitchJournal& planned, JudgedOriginals& judged, const BeforePlacing& before_placing,
                                 Progress& progress) {
    using Applied = Checked<FileSystems>;
    std::vector<ItemPlan>& plans = planned.items;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        if (auto staged = stage_item(plans, i, progress); !staged) return Applied::failure(staged.error());
    }
    EditsSettled edits;
    if (before_placing) {
        auto settled = before_placing();
        if (!settled) return Applied::failure(settled.error());
        edits = std::move(settled.value());
        // A question to the user came first: what is copied again is looked up anew.
        progress.sources.look_anew();
        if (auto restaged = restage(plans, edits.copied_into, progress); !restaged)
            return Applied::failure(restaged.error());
    }
    if (auto settled = settle_live_originals(planned, judged, edits, progress); !settled)
        return Applied::failure(settled.error());
    auto file_systems = file_systems_of(plans, progress.folders);
    if (!file_systems) return file_systems;
    if (auto durable = make_staging_durable(planned, file_systems.value(), progress); !durable)
        return Applied::failure(durable.error());
    for (std::size_t i = 0; i < plans.size(); ++i) {
        if (auto placed = run_steps(plans, i, staging_end(plans[i]), plans[i].steps.size(), progress); !placed)
            return Applied::failure(placed.error());
    }
    return file_systems;
}

// Undoes what was done, with the write permission lent again where it was given back already (the
// switch failed once every item was in place), and gives it back, also where the undo is left halfway:
// the next start that goes on with it lends it again. The journal on disk goes only when everything is
// back as it was; otherwise, or when it cannot be removed, the next start finds it and settles it (an
// undo of nothing, then).
SwitchError roll_back_switch(SwitchError error, std::vector<ItemPlan>& plans, const Progress& progress) {
    const auto record = [&] { return write_journal(progress.core, progress.journal); };
    UndoneSteps undone;
    undone.failures = lend_write_again(progress.loans, plans, false, progress.folders);
    if (undone.failures.empty())
        undone = undo_plans(plans, progress.begun, progress.folders, progress.loans, UndoOf::RunningSwitch,
                            progress.journal.begun_ns, record);
    const auto not_given_back = give_back_write(progress.loans, plans, false, progress.folders);
    undone.failures.insert(undone.failures.end(), not_given_back.begin(), not_given_back.end());
    if (undone.failures.empty()) best_effort(remove_journal(progress.core));
    return with_rollback_failures(progress.folders.language(), std::move(error), undone);
}

IoStatus committed(IoResult<PendingDataFile>& written) {
    return written ? written.value().commit() : IoStatus::failure(written.error());
}

// Whether the journal on disk says the switch is placed, though marking it reported a failure (the
// flush after the rename failed): then it is complete, and undoing it would go against the record.
// None when the journal cannot be read back either.
std::optional<bool> marked_placed_after_all(const CoreContext& core) {
    const auto found = find_journal(core);
    if (!found) return std::nullopt;
    return found.value() && found.value()->placed;
}

// Marking the journal placed failed and it cannot be read back: whether the record on disk says
// placed is unknown, so neither undoing nor recording is safe. Everything stays for the next start,
// which reads the journal and finishes or undoes the switch by it.
SwitchError left_to_next_start(UiLanguage language, SwitchError error) {
    error.cancelled = false;
    error.message += bilingual(language,
                               "\n\nOb der Wechsel abgeschlossen ist, steht in seinem Protokoll, das gerade nicht "
                               "lesbar ist; der nächste Start schließt ihn danach ab oder macht ihn rückgängig.",
                               "\n\nWhether the switch is complete is in its journal, which cannot be read just "
                               "now; the next start finishes or undoes it by that.");
    return error;
}

// Journals the plans, then carries them out, all or nothing.
Result<SwitchOutcome, SwitchError> carry_out(const CoreContext& core, SwitchJournal planned,
                                             std::vector<std::pair<std::size_t, JudgedEntries>> to_judge,
                                             VersionOwners owners, const RecordOutcome& record,
                                             const BeforePlacing& before_placing,
                                             TargetFolders& folders, Sources& sources, const FingerprintRecords* records) {
    using Outcome = Result<SwitchOutcome, SwitchError>;
    std::vector<ItemPlan>& plans = planned.items;
    auto loans = write_loans(plans, folders, sources.get());
    if (!loans) return Outcome::failure(loans.error());
    planned.lent = std::move(loans.value());
    planned.begun_ns = core.clock.record_time_ns();  // before any folder is made
    if (auto written = write_journal(core, planned); !written) return Outcome::failure(written.error());
    Progress progress{core, planned, folders, sources, std::vector<std::size_t>(plans.size()), planned.lent,
                      std::move(owners), sources.given() ? nullptr : records};
    const auto undo = [&](SwitchError error) { return Outcome::failure(roll_back_switch(std::move(error), plans, progress)); };
    if (auto lent = lend_write(progress.loans, folders); !lent) return undo(lent.error());
    auto judged = judge_live_originals(plans, std::move(to_judge), folders, sources, core.clock, progress.records);
    auto applied = apply_plans(planned, judged, before_placing, progress);
    if (!applied) return undo(applied.error());
    // Every folder has its mode back before the switch can count as placed: the clearing after it
    // changes no mode, so a failure there leaves nothing the switch reported as done otherwise.
    if (const auto kept = give_back_write(progress.loans, plans, true, folders); !kept.empty())
        return undo(SwitchError{joined_lines(kept)});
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
    if (auto marked = mark_journal_placed(core, placed_journal.value()); !marked) {
        const std::optional<bool> placed = marked_placed_after_all(core);
        if (!placed) return Outcome::failure(left_to_next_start(folders.language(), marked.error()));
        if (!*placed) return undo(marked.error());
    }
    SwitchOutcome outcome;
    for (const ItemPlan& plan : plans) {
        outcome.notes.insert(outcome.notes.end(), plan.notes.begin(), plan.notes.end());
        outcome.switched.push_back(plan.target_id);
    }
    if (!record.recorded(planned, outcome, committed(new_state))) return outcome;
    outcome.clean_up = std::make_shared<PendingCleanUp>(core, std::move(folders), std::move(planned.items));
    return outcome;
}

// Whether an item resting on its original is looked at: its path must be one a switch can work on.
bool looked_at(const SwitchItem& item) { return rests_on_original(item) && switchable(item.live.text()); }

// Every check before anything changes: the paths, the folders reached and locked (and there, where
// state.json records a set's version in them), what is live where state.json may be wrong (which
// decides what takes part), the sources, the live side. Answers what is
// at each live path of the items that take part, in their order (check_live_sides).
Checked<std::vector<EntryInfo>> check_everything(std::vector<SwitchItem>& items, const LiveCandidates& candidates,
                                                 const std::vector<OtherTarget>& others, TargetFolders& folders,
                                                 std::chrono::milliseconds lock_wait, SourceReader& sources,
                                                 const CoreContext& core, FingerprintCache* records) {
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
    if (auto locked = folders.lock(lock_wait); !locked) return Checks::failure(locked.error());
    for (const SwitchItem& item : items) {
        if (takes_part(item) && item.version_live && folders.held(item.live.split().folder) == nullptr)
            return Checks::failure(refuse_folder_away(folders.language(), item).error());
    }
    if (auto found = find_what_is_live(to_look_at, candidates, folders, sources, core.clock, records); !found)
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
    auto live_seen =
        check_live_sides({selected.begin(), selected.end()}, unselected, others, folders, core.data_folder);
    if (live_seen)
        mark_versions_to_judge(selected, live_seen.value(), candidates, records ? &records->records() : nullptr);
    return live_seen;
}
}  // namespace

Result<SwitchOutcome, SwitchError> switch_files(const CoreContext& core, std::vector<SwitchItem> items,
                                                const LiveCandidates& candidates,
                                                const std::vector<OtherTarget>& others, const StateChange& change,
                                                const RecordOutcome& record, std::chrono::milliseconds lock_wait,
                                                const BeforePlacing& before_placing, SourceReader* source_reader,
                                                FingerprintCache* records) {
    using Outcome = Result<SwitchOutcome, SwitchError>;
    TargetFolders folders(core.files, core.identity.user, core.language());
    Sources sources(core.files, source_reader);
    std::vector<bool> live_present;
    VersionOwners owners;
    {
        // Held only as long as it is needed: a switch of many targets looks at many.
        auto live_seen =
            check_everything(items, candidates, others, folders, lock_wait, sources.get(), core, records);
        if (!live_seen) return Outcome::failure(live_seen.error());
        live_present.reserve(live_seen.value().size());
        for (const EntryInfo& live : live_seen.value()) live_present.push_back(live.type != EntryType::Missing);
        owners = VersionOwners(live_seen.value(), core.identity.may_give_files_away);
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
