/*
 * Implements the records of fingerprint_record.h: stamping files, a list that keeps one entry
 * inline, entries walked either from a plain list or decoded one at a time from coded bytes, and
 * the tests that decide whether a recorded hash can stand in for reading a file.
 */
#include "switcher/fingerprint_record.h"

#include <algorithm>
#include <stdexcept>

#include "switcher/fingerprint_record_coding.h"

namespace quendrel {
namespace {

// 10 ms in nanoseconds; a change time that is an exact multiple of it marks a coarse file system.
constexpr std::int64_t timestamp_granularity_ns = 10'000'000;

}  // namespace

EntryStamp stamp_of(const EntryInfo& info) {
    // Anything but a regular file gets the default stamp.
    if (info.type != EntryType::File) return {};
    return {info.device, info.inode, info.size, info.modified_ns, info.changed_ns};
}

const RecordedEntry* RecordedList::begin() const {
    // The variant holds nothing, one entry inline, or a vector; when it holds nothing, begin is
    // null, and so is begin() + size().
    if (const auto* one = std::get_if<RecordedEntry>(&entries_)) return one;
    if (const auto* many = std::get_if<std::vector<RecordedEntry>>(&entries_)) return many->data();
    return nullptr;
}

std::size_t RecordedList::size() const {
    if (const auto* many = std::get_if<std::vector<RecordedEntry>>(&entries_)) return many->size();
    return std::holds_alternative<RecordedEntry>(entries_) ? 1 : 0;
}

RecordedEntry& RecordedList::at(std::size_t i) {
    // Bounds-checked against size(), throwing std::out_of_range as std::vector::at does.
    if (i >= size()) throw std::out_of_range("RecordedList::at");
    return begin()[i];
}

void RecordedList::reserve(std::size_t count) {
    // Reserving for one entry or none keeps the inline form.
    if (count > 1) many().reserve(count);
}

void RecordedList::push_back(const RecordedEntry& entry) {
    // The first entry is kept inline; a second goes through many(), which moves the first into a
    // vector ahead of it.
    if (std::holds_alternative<std::monostate>(entries_))
        entries_ = entry;
    else
        many().push_back(entry);
}

bool RecordedList::operator==(const RecordedList& other) const { return std::ranges::equal(*this, other); }

// The files in a list of their own, the one kept in place moved into it.
std::vector<RecordedEntry>& RecordedList::many() {
    if (auto* many = std::get_if<std::vector<RecordedEntry>>(&entries_)) return *many;
    std::vector<RecordedEntry> listed;
    if (const auto* one = std::get_if<RecordedEntry>(&entries_)) listed.push_back(*one);
    return entries_.emplace<std::vector<RecordedEntry>>(std::move(listed));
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
    // left_ counts the entries still ahead; end() is a default iterator with left_ 0, so iterators
    // compare by that count alone.
    first.left_ = count_;
    first.read();
    return first;
}

RecordedEntries::iterator& RecordedEntries::iterator::operator++() {
    --left_;
    // A listed record's pointer moves on; for coded bytes, read() decodes the next entry and moves
    // coded_ past it.
    if (listed_ != nullptr) ++listed_;
    read();
    return *this;
}

RecordedEntries::iterator RecordedEntries::iterator::operator++(int) {
    iterator before = *this;
    ++*this;
    return before;
}

void RecordedEntries::iterator::read() {
    // Decoding runs only while entries remain, so it never reads past the last coded entry.
    if (listed_ == nullptr && left_ > 0) current_ = read_coded_entry(coded_, taken_ns_);
}

bool vouches_for(const RecordedEntry& recorded, std::int64_t taken_ns, const EntryStamp& stamp) {
    const std::int64_t changed = recorded.stamp.changed_ns;
    // Example: with taken_ns 1,000,000,000, a changed_ns of 980,000,001 is 19,999,999 older and
    // vouches; 990,000,001 is under 10 ms older and does not; 990,000,000 is a multiple of 10 ms
    // and never does.
    if (recorded.stamp != stamp || changed % timestamp_granularity_ns == 0 || changed >= taken_ns) return false;
    // The distance in unsigned numbers: the times of a damaged record may lie as far apart as any two do.
    return static_cast<std::uint64_t>(taken_ns) - static_cast<std::uint64_t>(changed) >
           static_cast<std::uint64_t>(timestamp_granularity_ns);
}

bool tells_more(const FingerprintRecord& taken, const std::optional<RecordView>& earlier) {
    // With no earlier record, or with different entries, the new one tells more; otherwise it does
    // only when some earlier entry fails to vouch for itself at the earlier time.
    if (!earlier || !std::ranges::equal(earlier->entries, taken.entries)) return true;
    return !std::ranges::all_of(earlier->entries, [&earlier](const RecordedEntry& entry) {
        return vouches_for(entry, earlier->taken_ns, entry.stamp);
    });
}

}  // namespace quendrel
