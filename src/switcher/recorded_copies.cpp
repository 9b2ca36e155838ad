#include "switcher/recorded_copies.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "paths/stored_path.h"

#include "switcher/fingerprint_records.h"

namespace quendrel {
namespace {

// The same file with the same content as far as its times tell; only its change time may differ.
bool same_file(const EntryStamp& a, const EntryStamp& b) {
    return a.type == b.type && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified_ns == b.modified_ns;
}

// Keeps only the records of paths some program switches: its targets and its sets' versions.
void drop_records_of_others(FingerprintRecords& records, const std::vector<Program>& programs) {
    std::unordered_set<std::string> switched;
    for (const Program& program : programs) {
        for (const Target& target : program.targets) switched.insert(expand_path(target.path).native());
        for (const ConfigSet& set : program.sets) {
            for (const Alternative& version : set.files) switched.insert(expand_path(version.path).native());
        }
    }
    std::erase_if(records, [&switched](const auto& record) { return !switched.contains(record.first); });
}

}  // namespace

void follow_copy_into_place(ItemPlan& plan, const TargetFolders& folders) {
    if (plan.kind != TargetKind::File || !plan.copy_record) return;
    auto& entries = plan.copy_record->entries;
    auto live = folders.entry_info(plan.live);
    if (entries.size() != 1 || !live || !same_file(entries.front().stamp, stamp_of(live.value()))) {
        plan.copy_record.reset();
        return;
    }
    entries.front().stamp.changed_ns = live.value().changed_ns;
}

void save_copy_records(const std::filesystem::path& data_folder, const std::vector<ItemPlan>& plans,
                       const std::vector<Program>& programs) {
    FingerprintRecords records = load_fingerprint_records(data_folder);
    drop_records_of_others(records, programs);
    const std::int64_t taken_ns = record_time_now();  // after every change the switch made to its copies
    for (const ItemPlan& plan : plans) {
        const auto copy = std::ranges::find(plan.steps, PlannedStep::Kind::Copy, &PlannedStep::kind);
        if (plan.version_record && copy != plan.steps.end())
            records.insert_or_assign(copy->from, *plan.version_record);
        if (plan.set_version && plan.copy_record) {
            FingerprintRecord record = *plan.copy_record;
            record.taken_ns = taken_ns;
            records.insert_or_assign(plan.live.native(), std::move(record));
        } else {
            records.erase(plan.live.native());
        }
    }
    (void)save_fingerprint_records(data_folder, records);
}

}  // namespace quendrel
