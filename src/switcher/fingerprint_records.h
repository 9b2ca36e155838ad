#pragma once
// The fingerprint records of one data folder, by the path each fingerprint was taken of, and their
// file beside state.json. The file is a cache: one that is missing, damaged or of another version
// counts as empty, and everything is read as if it had never been.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core_context.h"
#include "platform/file_ops.h"
#include "switcher/fingerprint_record.h"

namespace quendrel {

inline constexpr std::string_view fingerprint_records_file_name = "fingerprints.cache";

// Records by their paths, each one to write: what an edit check learnt.
using RecordsByPath = std::map<std::string, FingerprintRecord, std::less<>>;

// The records as read from the file, never changed after: every record's files in one list, and per
// record, in path order, its time, where its files lie and its path. Many targets' records run to tens
// of thousands, and their paths mostly begin as the path before them does: each path is kept as the
// bytes it does not share with the one before, all in one text, spelled out whole at the start of
// every block of a few records, where a search begins.
class FingerprintRecords {
public:
    // A record as read: its path and files lie within the text and the list it was read into.
    struct Slot {
        std::int64_t taken_ns = 0;
        std::uint32_t path_at = 0, path_size = 0;
        std::uint32_t first_entry = 0, entry_count = 0;
    };

    // The records in path order, each path spelled out while it is looked at.
    class InPathOrder {
    public:
        explicit InPathOrder(const FingerprintRecords& records);
        bool at_end() const { return index_ >= records_.size(); }
        std::string_view path() const { return path_; }
        RecordView record() const;
        void next();

    private:
        void spell();

        const FingerprintRecords& records_;
        std::size_t index_ = 0;
        std::string path_;
    };

    FingerprintRecords() = default;
    // Each slot's ranges lie within `paths` and `entries`. The slots may come in any order; of two with
    // the same path the later one counts, as it would in a map that each took the place of the other.
    FingerprintRecords(std::string_view paths, std::vector<RecordedEntry> entries, std::vector<Slot> slots);

    // The record of exactly this path, valid while the records are.
    std::optional<RecordView> find(std::string_view path) const;
    std::size_t size() const { return kept_.size(); }
    bool empty() const { return kept_.empty(); }

private:
    struct Kept {
        std::int64_t taken_ns = 0;
        std::uint32_t rest_at = 0;  // in rests_, up to the next record's
        std::uint32_t shared = 0;   // the bytes the path shares with the one before; none where a block begins
        std::uint32_t first_entry = 0, entry_count = 0;
    };

    std::string_view rest_of(std::size_t index) const;
    RecordView record_of(const Kept& kept) const;
    std::optional<std::size_t> index_in_block(std::size_t first, std::string_view path) const;

    std::string rests_;
    std::vector<RecordedEntry> entries_;
    std::vector<Kept> kept_;
};

// The file's text, and back: nothing when the text is not such a file, whole and unchanged.
std::string fingerprint_records_text(const RecordsByPath& records);
std::optional<FingerprintRecords> parse_fingerprint_records(std::string_view text);

// A record that takes the place of the one kept for its path when the records are written; none: that
// path's record goes. `taken_ns`, when given, stands in for the record's own time.
struct NewerRecord {
    std::string_view path;
    const FingerprintRecord* record = nullptr;
    std::optional<std::int64_t> taken_ns{};
};
// In any order; of two for the same path the later one counts. A switch of many targets has one or two
// for each: a list of views takes a fraction of the room a map's nodes would.
using NewerRecords = std::vector<NewerRecord>;
// Each of `records` as the newer record of its path; `records` must outlive the answer.
NewerRecords newer_records(const RecordsByPath& records);
// Whether a path's record is written at all.
using KeepsRecord = std::function<bool(std::string_view path)>;

// The records in the folder's file; none when there is no usable one.
FingerprintRecords load_fingerprint_records(const CoreContext& core);
// Replaces the folder's file as data files are written, without flushing it: a cache lost in a crash is
// read again, and state.json, flushed before it, holds the switch.
IoStatus save_fingerprint_records(const CoreContext& core, const RecordsByPath& records);
// The same with `newer` in place of the records of their paths, and only the paths `keep` accepts:
// what was read is written back changed without being copied or changed itself.
IoStatus save_fingerprint_records(const CoreContext& core, const FingerprintRecords& records,
                                  NewerRecords newer, const KeepsRecord& keep);

}  // namespace quendrel
