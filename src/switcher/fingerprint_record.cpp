#include "switcher/fingerprint_record.h"

#include <algorithm>
#include <chrono>

namespace quendrel {
namespace {

constexpr std::int64_t timestamp_granularity_ns = 10'000'000;

}  // namespace

EntryStamp stamp_of(const EntryInfo& info) {
    if (info.type != EntryType::File) return {};
    return {info.device, info.inode, info.size, info.modified_ns, info.changed_ns};
}

std::int64_t record_time_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
}

bool vouches_for(const RecordedEntry& recorded, std::int64_t taken_ns, const EntryStamp& stamp) {
    const std::int64_t changed = recorded.stamp.changed_ns;
    return recorded.stamp == stamp && changed % timestamp_granularity_ns != 0 &&
           changed < taken_ns - timestamp_granularity_ns;
}

bool tells_more(const FingerprintRecord& taken, const std::optional<RecordView>& earlier) {
    if (!earlier || !std::ranges::equal(earlier->entries, taken.entries)) return true;
    return !std::ranges::all_of(earlier->entries, [&earlier](const RecordedEntry& entry) {
        return vouches_for(entry, earlier->taken_ns, entry.stamp);
    });
}

}  // namespace quendrel
