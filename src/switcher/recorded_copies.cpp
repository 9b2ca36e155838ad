#include "switcher/recorded_copies.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_hash.h"
#include "paths/stored_path.h"

#include "switcher/fingerprint_records.h"

namespace quendrel {
namespace {

// The same file with the same content as far as its times tell; only its change time may differ.
bool same_file(const EntryStamp& a, const EntryStamp& b) {
    return a.inode != 0 && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified_ns == b.modified_ns;
}

// The paths some program switches, its targets and its sets' versions, as hashes of their text: only
// their records are kept. A switch of many targets writes the records back while it holds all its
// plans, and a hash takes 4 bytes where the text would take a string and a set's node. A record of
// another path with the same hash is only kept longer: it vouches for nothing more than before.
class SwitchedPaths {
public:
    explicit SwitchedPaths(const std::vector<Program>& programs) {
        std::size_t count = 0;
        for (const Program& program : programs) {
            count += program.targets.size();
            for (const ConfigSet& set : program.sets) count += set.files.size();
        }
        hashes_.reserve(count);
        for (const Program& program : programs) {
            for (const Target& target : program.targets) add(target.path);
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
    void add(std::string_view stored) { hashes_.push_back(hash(expand_path_text(stored))); }

    std::vector<std::uint32_t> hashes_;
};

// The record of the version the plan copied, when it tells more than the one kept of it.
const FingerprintRecord* version_record(const ItemPlan& plan) {
    const auto copy = std::ranges::find(plan.steps, PlannedStep::Kind::Copy, &PlannedStep::kind);
    const bool copied_version = copy != plan.steps.end() && copy->from.kind == StepEntry::Kind::Version;
    return plan.version_record && copied_version ? &*plan.version_record : nullptr;
}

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
    NewerRecords newer = newer_records(learned);
    // Room for exactly what is added: the list is held with all the plans.
    const auto versions = static_cast<std::size_t>(std::ranges::count_if(plans, version_record));
    newer.reserve(newer.size() + versions + plans.size());
    const std::int64_t taken_ns = record_time_now();  // after every change the switch made to its copies
    for (const ItemPlan& plan : plans) {
        // The paths are views of the plan's own, in their two pieces.
        if (const FingerprintRecord* version = version_record(plan)) newer.push_back({plan.version.pieces(), version});
        const bool copy_recorded = plan.set_version && plan.copy_record;
        newer.push_back(copy_recorded ? NewerRecord{plan.live.pieces(), &*plan.copy_record, taken_ns}
                                      : NewerRecord{plan.live.pieces()});
    }
    const SwitchedPaths switched(programs);
    (void)save_fingerprint_records(records.core(), records.records(), newer,
                                   [&switched](std::string_view path) { return switched.contains(path); });
}

}  // namespace quendrel
