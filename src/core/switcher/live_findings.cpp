#include "switcher/live_findings.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "switcher/fingerprint_record.h"
#include "switcher/switch_error.h"
#include "switcher/switch_plan_listing.h"
#include "switcher/tree_compare.h"
#include "switcher/walk_fingerprint.h"

namespace quendrel {
namespace {

using Step = Status<SwitchError>;
template <class T>
using Checked = Result<T, SwitchError>;

// What the managed folder keeps of one target.
struct Kept {
    bool backup = false;
    bool marker = false;
    bool leftovers = false;  // helpers that only a switch under way has: one was cut short
};

// Fingerprints of the entries the looks compare, each taken with the help of the data folder's record
// of it; the records taken go to the switch's records, which writes them back with its own, so that
// the next switch reads nothing that nobody changed since.
class Fingerprints {
public:
    Fingerprints(FolderOps& ops, SourceReader& sources, const Clock& clock, FingerprintCache* records)
        : ops_(ops), sources_(sources), clock_(clock), records_(records) {}
    Fingerprints(const Fingerprints&) = delete;
    Fingerprints& operator=(const Fingerprints&) = delete;
    ~Fingerprints() {
        if (records_ != nullptr && !learned_.empty()) records_->add_learned(std::move(learned_));
    }

    // Of the entry at `path`, found in the held folder `where`.
    std::optional<Fingerprint> of_entry(const InFolder& where, const std::string& path) {
        const std::int64_t taken_ns = clock_.record_time_ns();  // before the walk looks at any entry
        auto walk = walk_entry(ops_, *where.folder, where.name);
        return kept(path, walk_fingerprint(ops_, *walk, earlier(path), taken_ns));
    }

    // Of a set's version, where its path leads.
    std::optional<Fingerprint> of_version(const std::string& path) {
        const std::int64_t taken_ns = clock_.record_time_ns();
        auto walk = sources_.walk(path);
        if (!walk) return std::nullopt;
        return kept(path, walk_fingerprint(ops_, *walk.value(), earlier(path), taken_ns));
    }

private:
    std::optional<RecordView> earlier(const std::string& path) const {
        if (const auto found = learned_.find(path); found != learned_.end()) return found->second.view();
        return records_ != nullptr ? records_->records().find(path) : std::nullopt;
    }

    std::optional<Fingerprint> kept(const std::string& path, IoResult<TakenFingerprint> taken) {
        if (!taken) return std::nullopt;
        if (records_ != nullptr && tells_more(taken.value().record, earlier(path)))
            learned_.insert_or_assign(path, std::move(taken.value().record));
        return taken.value().value;
    }

    FolderOps& ops_;
    SourceReader& sources_;
    const Clock& clock_;
    FingerprintCache* records_;
    RecordsByPath learned_;
};

// The looks at the targets of one switch, in their held folders.
class Looks {
public:
    Looks(const LiveCandidates& candidates, const TargetFolders& folders, SourceReader& sources, const Clock& clock,
          FingerprintCache* records)
        : candidates_(candidates),
          folders_(folders),
          listing_(folders),
          fingerprints_(folders.ops(), sources, clock, records) {}

    bool unknown_state() const { return candidates_.live_unknown(); }

    // Whether the item's folder is held: one that does not exist has nothing to look at.
    bool reached(const SwitchItem& item) const { return folders_.held(item.live.split().folder) != nullptr; }

    Checked<Kept> kept(const SwitchItem& item) {
        const PathSplit split = item.live.split();
        managed_.clear();
        append_managed_folder(managed_, split.folder);
        Kept kept;
        auto backup = listing_.exists(managed_, helper_file_name(split.name, backup_suffix));
        if (!backup) return Checked<Kept>::failure(backup.error());
        kept.backup = backup.value();
        auto marker = listing_.type(managed_, helper_file_name(split.name, absent_suffix));
        if (!marker) return Checked<Kept>::failure(marker.error());
        kept.marker = marker.value() == EntryType::File;
        for (std::string_view suffix : {new_suffix, old_suffix, backup_old_suffix, absent_old_suffix}) {
            auto left = listing_.exists(managed_, helper_file_name(split.name, suffix));
            if (!left) return Checked<Kept>::failure(left.error());
            kept.leftovers = kept.leftovers || left.value();
        }
        return kept;
    }

    Checked<EntryInfo> live(const SwitchItem& item) const {
        auto info = folders_.entry_info(item.live.text());
        if (!info)
            return Checked<EntryInfo>::failure(switch_error_for(folders_.language(), item.live.text(), info.error()));
        return info.value();
    }

    // Whether the live entry `live` holds what the target's backup holds. Anything unreadable counts
    // as a difference.
    bool holds_backup(const SwitchItem& item, const EntryInfo& live) {
        const std::string backup_path = managed_path(item.live.text(), backup_suffix).native();
        auto at_live = folders_.locate(item.live.text());
        auto at_backup = folders_.locate(backup_path);
        if (!at_live || !at_backup) return false;
        if (live.type != EntryType::File && live.type != EntryType::Folder) {
            auto a = walk_entry(folders_.ops(), *at_live.value().folder, at_live.value().name);
            auto b = walk_entry(folders_.ops(), *at_backup.value().folder, at_backup.value().name);
            return same_content(folders_.ops(), *a, *b);
        }
        if (live.type == EntryType::File) {
            // Files of different sizes differ: nothing need be read.
            auto backup = folders_.ops().entry_info(*at_backup.value().folder, at_backup.value().name);
            if (!backup || backup.value().type != EntryType::File || backup.value().size != live.size) return false;
        }
        const auto live_print = live_fingerprint(item, at_live.value());
        const auto backup_print = fingerprints_.of_entry(at_backup.value(), backup_path);
        return live_print && backup_print && *live_print == *backup_print;
    }

    // Whether the live entry `live` holds what one of the target's set versions holds. What a switch
    // puts in place is a copy, never a link: a link is the user's own.
    bool holds_a_version(const SwitchItem& item, const EntryInfo& live) {
        if (live.type != EntryType::File && live.type != EntryType::Folder) return false;
        auto at_live = folders_.locate(item.live.text());
        if (!at_live) return false;
        const auto versions = candidates_.set_versions(item.target_id).expanded();
        if (versions.empty()) return false;
        const auto live_print = live_fingerprint(item, at_live.value());
        return live_print && std::ranges::any_of(versions, [&](const std::string& version) {
                   return fingerprints_.of_version(version) == live_print;
               });
    }

private:
    // Taken once per item, however often it is compared.
    std::optional<Fingerprint> live_fingerprint(const SwitchItem& item, const InFolder& at_live) {
        if (live_of_ != &item) {
            live_print_ = fingerprints_.of_entry(at_live, item.live.text());
            live_of_ = &item;
        }
        return live_print_;
    }

    const LiveCandidates& candidates_;
    const TargetFolders& folders_;
    HelperListing listing_;
    Fingerprints fingerprints_;
    std::string managed_;
    const SwitchItem* live_of_ = nullptr;
    std::optional<Fingerprint> live_print_;
};

void take_part(SwitchItem& item, bool version_live, LiveFinding found) {
    item.version_live = version_live;
    item.wanted_is_live = false;
    item.found = found;
}

// An item that, by state.json, holds its original and is to keep it.
Step look_at_resting(SwitchItem& item, Looks& looks) {
    if (!looks.reached(item)) return {};
    auto kept = looks.kept(item);
    if (!kept) return Step::failure(kept.error());
    // Nothing was ever put in place of it: the original is live.
    if (!kept.value().backup && !kept.value().marker) return {};
    auto live = looks.live(item);
    if (!live) return Step::failure(live.error());
    if (live.value().type == EntryType::Missing) {
        // Gone beside its backup: a switch was cut short on its way, or state.json cannot tell.
        if (kept.value().backup && (kept.value().leftovers || looks.unknown_state()))
            take_part(item, true, LiveFinding::AsRecorded);
        return {};
    }
    if (kept.value().backup && looks.holds_backup(item, live.value())) return {};
    if (looks.holds_a_version(item, live.value())) {
        take_part(item, true, LiveFinding::SetVersion);
    } else if (!kept.value().backup || looks.unknown_state()) {
        // A marker says a set's version is live: this is none. Nor is it what the backup holds.
        take_part(item, false, LiveFinding::Stray);
    }
    // Otherwise the user changed the original since it came back.
    return {};
}

// An item that, by state.json, holds a set's version.
Step look_at_version(SwitchItem& item, Looks& looks) {
    auto kept = looks.kept(item);
    if (!kept) return Step::failure(kept.error());
    if (kept.value().backup || kept.value().marker) return {};
    auto live = looks.live(item);
    if (!live) return Step::failure(live.error());
    if (live.value().type != EntryType::Missing && looks.holds_a_version(item, live.value())) {
        item.found = LiveFinding::WithoutOriginal;
        return {};
    }
    // No switch ever kept an original here: what is there is it, or its absence, as before a first switch.
    item.found = LiveFinding::Original;
    item.version_live = false;
    item.wanted_is_live = !item.new_source.has_value();
    return {};
}

// A record vouches that the live file is the copy state.json recorded, as it was put in place.
bool vouched_as_recorded(const SwitchItem& item, const EntryInfo& live, const LiveCandidates& candidates,
                         const FingerprintRecords& records) {
    if (item.kind != TargetKind::File || live.type != EntryType::File) return false;
    const auto recorded = candidates.recorded(item.target_id);
    if (!recorded) return false;
    const auto record = records.find(item.live.text());
    if (!record || record->entries.size() != 1) return false;
    const RecordedEntry file = *record->entries.begin();  // a copy: the iterator holds what it reads
    return file.after == *recorded && vouches_for(file, record->taken_ns, stamp_of(live));
}

}  // namespace

bool rests_on_original(const SwitchItem& item) { return !item.version_live && !item.new_source; }

Status<SwitchError> find_what_is_live(const std::vector<SwitchItem*>& items, const LiveCandidates& candidates,
                                      const TargetFolders& folders, SourceReader& sources, const Clock& clock,
                                      FingerprintCache* records) {
    if (!candidates.known()) return {};
    Looks looks(candidates, folders, sources, clock, records);
    for (SwitchItem* item : items) {
        Step looked = rests_on_original(*item) ? look_at_resting(*item, looks)
                      : item->version_live     ? look_at_version(*item, looks)
                                               : Step{};
        if (!looked) return looked;
    }
    return {};
}

void mark_versions_to_judge(const std::vector<SwitchItem*>& selected, const std::vector<EntryInfo>& live_seen,
                            const LiveCandidates& candidates, const FingerprintRecords* records) {
    if (!candidates.known()) return;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        SwitchItem& item = *selected[i];
        if (!item.version_live || item.found != LiveFinding::AsRecorded || live_seen[i].type == EntryType::Missing)
            continue;
        if (records == nullptr || !vouched_as_recorded(item, live_seen[i], candidates, *records))
            item.found = LiveFinding::VersionToJudge;
    }
}

}  // namespace quendrel
