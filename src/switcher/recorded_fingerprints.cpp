/*
 * Fingerprints a file or folder by walking it, reusing the record kept for that path, and marks
 * the records changed so that save() writes them only when needed.
 */
#include "switcher/recorded_fingerprints.h"

#include "switcher/recorded_stream.h"
#include "switcher/tree_stream.h"

namespace quendrel {

RecordedFingerprints::RecordedFingerprints(const CoreContext& core)
    : core_(core), reader_(core.files), records_(load_fingerprint_records(core)) {}

std::optional<Fingerprint> RecordedFingerprints::content_hash(const std::filesystem::path& path) {
    const std::int64_t taken_ns = record_time_now();  // before the walk looks at any entry
    auto walk = reader_.walk(path);
    if (!walk) return std::nullopt;
    auto first = first_entry(*walk.value());
    if (!first) return std::nullopt;
    const EntryType type = first.value().info.type;
    // Only files and folders get a fingerprint; any other type, such as a missing entry, yields
    // none.
    if (type != EntryType::File && type != EntryType::Folder) return std::nullopt;

    const std::string key = path.native();
    const auto earlier = records_.find(key);
    // The earlier record is looked up by this exact path text; without one, the stream reads
    // everything.
    RecordedStream stream(earlier == records_.end() ? nullptr : &earlier->second, taken_ns);
    if (!stream_recorded(core_.files, *walk.value(), first.value(), stream)) return std::nullopt;
    const Fingerprint value = stream.value();
    FingerprintRecord record = stream.record();
    // A record equal to the earlier one leaves changed_ untouched, so a run that only reread known
    // trees writes nothing.
    if (earlier == records_.end() || earlier->second != record) {
        records_.insert_or_assign(key, std::move(record));
        changed_ = true;
    }
    return value;
}

void RecordedFingerprints::save() const {
    if (changed_) (void)save_fingerprint_records(core_, records_);
}

}  // namespace quendrel
