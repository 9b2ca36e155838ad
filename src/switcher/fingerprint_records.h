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

// The records as read from the file, never changed after: every path's bytes in one text, every
// record's files in one list, and per record, in path order, its time and where its path and files
// lie. Many targets' records run to tens of thousands; a map of strings and lists took several times
// the room, and an allocation or two for each.
class FingerprintRecords {
public:
    struct Slot {
        std::int64_t taken_ns = 0;
        std::uint32_t path_at = 0, path_size = 0;
        std::uint32_t first_entry = 0, entry_count = 0;
    };
    struct Item {
        std::string_view path;
        RecordView record;
    };

    FingerprintRecords() = default;
    // Each slot's ranges lie within `paths` and `entries`. The slots may come in any order; of two with
    // the same path the later one counts, as it would in a map that each took the place of the other.
    FingerprintRecords(std::string paths, std::vector<RecordedEntry> entries, std::vector<Slot> slots);

    // The record of exactly this path, valid while the records are.
    std::optional<RecordView> find(std::string_view path) const;
    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    // The records in path order.
    Item operator[](std::size_t index) const;

private:
    std::string_view path_of(const Slot& slot) const { return std::string_view(paths_).substr(slot.path_at, slot.path_size); }
    RecordView record_of(const Slot& slot) const;

    std::string paths_;
    std::vector<RecordedEntry> entries_;
    std::vector<Slot> slots_;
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
