#include "switcher/recorded_copies.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_hash.h"
#include "paths/managed_folder.h"
#include "paths/stored_path.h"

#include "switcher/fingerprint_records.h"

namespace quendrel {
namespace {

// The same file with the same content as far as its times tell; only its change time may differ.
bool same_file(const EntryStamp& a, const EntryStamp& b) {
    return a.inode != 0 && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified_ns == b.modified_ns;
}

// The paths some program switches, its targets, their backups and its sets' versions, as hashes of
// their text: only their records are kept. A switch of many targets writes the records back while it holds all its
// plans, and a hash takes 4 bytes where the text would take a string and a set's node. A record of
// another path with the same hash is only kept longer: it vouches for nothing more than before.
class SwitchedPaths {
public:
    SwitchedPaths(const UserFolders& user, const std::vector<Program>& programs) : user_(user) {
        std::size_t count = 0;
        for (const Program& program : programs) {
            count += 2 * program.targets.size();
            for (const ConfigSet& set : program.sets) count += set.files.size();
        }
        hashes_.reserve(count);
        for (const Program& program : programs) {
            for (const Target& target : program.targets) {
                const std::string live = expand_path_text(user, target.path);
                hashes_.push_back(hash(live));
                hashes_.push_back(hash(managed_path(live, backup_suffix).native()));
            }
            for (const ConfigSet& set : program.sets) {
                for (const Alternative& version : set.files) add(version.path);
            }
        }
        std::sort(hashes_.begin(), hashes_.end());
    }

    bool contains(std::string_view path) const {
        return std::binary_search(hashes_.begin(), hashes_.end(), hash(path));
    }

private:
    static std::uint32_t hash(std::string_view path) { return static_cast<std::uint32_t>(TextHash{}(path)); }
    void add(std::string_view stored) { hashes_.push_back(hash(expand_path_text(user_, stored))); }

    const UserFolders& user_;
    std::vector<std::uint32_t> hashes_;
};

// The record of the version the plan copied, when it tells more than the one kept of it.
const FingerprintRecord* version_record(const ItemPlan& plan) {
    const auto copy = std::ranges::find(plan.steps, PlannedStep::Kind::Copy, &PlannedStep::kind);
    const bool copied_version = copy != plan.steps.end() && copy->from.kind == StepEntry::Kind::Version;
    return plan.version_record && copied_version ? &*plan.version_record : nullptr;
}

// The records a switch learned, then those of its plans: for each plan the version's record, where it
// tells more, and the copy's, or none for the live path (its earlier record goes). Made from the plans
// as they are read: a switch of many targets holds all its plans while its records are written.
class SwitchNewerRecords final : public NewerRecordList {
public:
    SwitchNewerRecords(const NewerRecords& learned, const std::vector<ItemPlan>& plans, std::int64_t taken_ns)
        : learned_(learned), plans_(plans), taken_ns_(taken_ns) {}

    std::size_t size() const override { return learned_.size() + 2 * plans_.size(); }

    std::optional<NewerRecord> at(std::size_t number) const override {
        if (number < learned_.size()) return learned_[number];
        // The paths are views of the plan's own, in their two pieces.
        const ItemPlan& plan = plans_[(number - learned_.size()) / 2];
        if ((number - learned_.size()) % 2 == 0) {
            const FingerprintRecord* version = version_record(plan);
            return version ? std::optional(NewerRecord{plan.version.pieces(), version}) : std::nullopt;
        }
        const bool copy_recorded = plan.set_version && plan.copy_record;
        return copy_recorded ? NewerRecord{plan.live.pieces(), &*plan.copy_record, taken_ns_}
                             : NewerRecord{plan.live.pieces()};
    }

private:
    const NewerRecords& learned_;
    const std::vector<ItemPlan>& plans_;
    const std::int64_t taken_ns_;
};

}  // namespace

void follow_copy_into_place(ItemPlan& plan, const TargetFolders& folders) {
    if (plan.kind != TargetKind::File || !plan.copy_record) return;
    auto& entries = plan.copy_record->entries;
    auto live = folders.entry_info(plan.live.text());
    if (entries.size() != 1 || !live || !same_file(entries.front().stamp, stamp_of(live.value()))) {
        plan.copy_record.reset();
        return;
    }
    entries.front().stamp.changed_ns = live.value().changed_ns;
}

void save_copy_records(FingerprintCache& records, const std::vector<ItemPlan>& plans,
                       const std::vector<Program>& programs) {
    const RecordsByPath learned = records.take_learned();
    const NewerRecords learned_newer = newer_records(learned);
    // After every change the switch made to its copies.
    const SwitchNewerRecords newer(learned_newer, plans, records.core().clock.record_time_ns());
    const SwitchedPaths switched(records.core().folders, programs);
    (void)save_fingerprint_records(records.core(), records.records(), newer,
                                   [&switched](std::string_view path) { return switched.contains(path); });
}

}  // namespace quendrel
