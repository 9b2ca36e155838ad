/*
 * Decides from file stamps alone whether a recorded fingerprint still holds, and walks recorded
 * entries either from a list or decoded in turn from coded bytes. Only regular files get a stamp.
 */
#include "switcher/fingerprint_record.h"

#include <algorithm>
#include <chrono>

#include "switcher/fingerprint_record_coding.h"

namespace quendrel {
namespace {

// A change time that is a multiple of this, or within this of the taking, never vouches.
constexpr std::int64_t timestamp_granularity_ns = 10'000'000;

}  // namespace

EntryStamp stamp_of(const EntryInfo& info) {
    if (info.type != EntryType::File) return {};
    return {info.device, info.inode, info.size, info.modified_ns, info.changed_ns};
}

RecordedEntries RecordedEntries::coded(const char* coded, std::size_t count, std::int64_t taken_ns) {
    RecordedEntries entries;
    entries.coded_ = coded;
    entries.count_ = count;
    entries.taken_ns_ = taken_ns;
    return entries;
}

RecordedEntries::iterator RecordedEntries::begin() const {
    iterator first;
    first.listed_ = listed_;
    first.coded_ = coded_;
    first.taken_ns_ = taken_ns_;
    first.left_ = count_;
    first.read();
    return first;
}

RecordedEntries::iterator& RecordedEntries::iterator::operator++() {
    --left_;
    if (listed_ != nullptr) ++listed_;
    read();
    return *this;
}

RecordedEntries::iterator RecordedEntries::iterator::operator++(int) {
    iterator before = *this;
    ++*this;
    return before;
}

// Only coded entries are decoded, one per step; listed ones are reached through listed_.
void RecordedEntries::iterator::read() {
    if (listed_ == nullptr && left_ > 0) current_ = read_coded_entry(coded_, taken_ns_);
}

std::int64_t record_time_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
}

// With taken_ns 5,000,000,000, changed must be below 4,990,000,000 and not a multiple like
// 4,980,000,000.
bool vouches_for(const RecordedEntry& recorded, std::int64_t taken_ns, const EntryStamp& stamp) {
    const std::int64_t changed = recorded.stamp.changed_ns;
    return recorded.stamp == stamp && changed % timestamp_granularity_ns != 0 &&
           changed < taken_ns - timestamp_granularity_ns;
}

// False only when the entries are equal and every earlier one vouches at the earlier taking time.
bool tells_more(const FingerprintRecord& taken, const std::optional<RecordView>& earlier) {
    if (!earlier || !std::ranges::equal(earlier->entries, taken.entries)) return true;
    return !std::ranges::all_of(earlier->entries, [&earlier](const RecordedEntry& entry) {
        return vouches_for(entry, earlier->taken_ns, entry.stamp);
    });
}

}  // namespace quendrel
