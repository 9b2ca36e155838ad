#pragma once
// What a fingerprint was taken over, kept so that taking it again reads only what changed since: per
// file of the tree, in the order the fingerprint's stream takes them, the file as the system knows it
// (device, inode, kind, size, modification and change time) and the stream's hash before and after its
// content. Names, links and the other entries are in the stream itself, which is cheap to take again
// and decides whether a file is where the record has it. A record only ever saves reading: a file's
// content is taken from it when it is the very file it was and was settled when the record was taken;
// everything else is read, so the fingerprint is always the one a full reading gives.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "model/records.h"
#include "platform/file_ops.h"

namespace quendrel {

// A regular file as the system knows it. Only files are stamped: the stamp of anything else is the
// empty one, which no file has (none has inode 0), and which the records' file keeps as it keeps any.
struct EntryStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const EntryStamp&) const = default;
};

EntryStamp stamp_of(const EntryInfo& info);

struct RecordedEntry {
    EntryStamp stamp;
    Fingerprint before = 0;  // the stream's hash up to the file's content (its marker included)
    Fingerprint after = 0;   // the hash once its content is in
    bool operator==(const RecordedEntry&) const = default;
};

// A record's files, read like a std::vector. A switch of many targets holds a record of each copy it
// makes until the switch is recorded, nearly all of a file target and so of one file: that one is kept
// in the list itself rather than in room of its own.
class RecordedList {
public:
    using value_type = RecordedEntry;
    using iterator = RecordedEntry*;
    using const_iterator = const RecordedEntry*;

    RecordedList() = default;
    RecordedList(std::initializer_list<RecordedEntry> entries) : RecordedList(entries.begin(), entries.end()) {}
    template <std::input_iterator Iterator, std::sentinel_for<Iterator> End>
    RecordedList(Iterator first, End last) {
        for (; first != last; ++first) push_back(*first);
    }

    const RecordedEntry* begin() const;
    RecordedEntry* begin() { return const_cast<RecordedEntry*>(std::as_const(*this).begin()); }
    RecordedEntry* end() { return begin() + size(); }
    const RecordedEntry* end() const { return begin() + size(); }
    std::size_t size() const;
    RecordedEntry& at(std::size_t i);
    RecordedEntry& front() { return *begin(); }

    void reserve(std::size_t count);
    void push_back(const RecordedEntry& entry);

    bool operator==(const RecordedList& other) const;

private:
    std::vector<RecordedEntry>& many();

    std::variant<std::monostate, RecordedEntry, std::vector<RecordedEntry>> entries_;
};

// A record's files where they are kept: a list of them, or the few bytes the records of a data folder
// keep them in (fingerprint_record_coding.h), read one by one as they are gone through.
class RecordedEntries {
public:
    class iterator {
    public:
        using iterator_concept = std::input_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = RecordedEntry;
        using difference_type = std::ptrdiff_t;
        using reference = const RecordedEntry&;
        using pointer = const RecordedEntry*;

        iterator() = default;
        const RecordedEntry& operator*() const { return listed_ != nullptr ? *listed_ : current_; }
        const RecordedEntry* operator->() const { return &**this; }
        iterator& operator++();
        iterator operator++(int);
        bool operator==(const iterator& other) const { return left_ == other.left_; }

    private:
        friend class RecordedEntries;
        void read();

        const RecordedEntry* listed_ = nullptr;
        const char* coded_ = nullptr;
        std::int64_t taken_ns_ = 0;
        std::size_t left_ = 0;
        RecordedEntry current_{};
    };

    RecordedEntries() = default;
    RecordedEntries(std::span<const RecordedEntry> listed) : listed_(listed.data()), count_(listed.size()) {}
    // `count` files coded from `coded` on, in a record of that time.
    static RecordedEntries coded(const char* coded, std::size_t count, std::int64_t taken_ns);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    iterator begin() const;
    iterator end() const { return {}; }

private:
    const RecordedEntry* listed_ = nullptr;
    const char* coded_ = nullptr;
    std::size_t count_ = 0;
    std::int64_t taken_ns_ = 0;
};

// A record where it is kept, to be looked at while the keeper holds it.
struct RecordView {
    std::int64_t taken_ns = 0;
    RecordedEntries entries;
};

struct FingerprintRecord {
    std::int64_t taken_ns = 0;  // the time the walk began, before it looked at any entry
    RecordedList entries;
    bool operator==(const FingerprintRecord&) const = default;
    RecordView view() const { return {taken_ns, RecordedEntries(entries)}; }
};

// Whether `recorded` vouches for the entry that is now `stamp`. Every change of an entry sets its
// change time from a clock that the system advances at least every 10 ms, so a change made after the
// record was taken gets a change time at most that much before it: an entry whose change time is
// older still is unchanged as long as it reads the same. File systems that keep times to 10 ms or
// coarser (FAT, exFAT, whole seconds) show it in the times themselves; there the change time may be
// no more than the modification time, which anyone can set back, so such an entry is always read.
bool vouches_for(const RecordedEntry& recorded, std::int64_t taken_ns, const EntryStamp& stamp);

// Whether `taken`, a record just taken with the help of `earlier`, tells more than it: not when the
// earlier one has every file as it is now and vouched for each, for then it will vouch for them again.
bool tells_more(const FingerprintRecord& taken, const std::optional<RecordView>& earlier);

}  // namespace quendrel
