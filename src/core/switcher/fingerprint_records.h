#pragma once
// The fingerprint records of one data folder, by the path each fingerprint was taken of, and their
// file beside state.json. The file is a cache: one that is missing, damaged or of another version
// counts as empty, and everything is read as if it had never been.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "paths/split_path.h"
#include "platform/core_context.h"
#include "platform/file_ops.h"
#include "switcher/fingerprint_record.h"

namespace quendrel {

inline constexpr std::string_view fingerprint_records_file_name = "fingerprints.cache";

// Records by their paths, each one to write: what an edit check learnt.
using RecordsByPath = std::map<std::string, FingerprintRecord, std::less<>>;

// The records as read from the file, never changed after, in path order. Many targets' records run to
// tens of thousands, alive for the whole switch: each is kept coded (fingerprint_record_coding.h), and
// its path, as paths mostly begin as the path before them does, as the bytes it does not share with the
// one before, spelled out whole at the start of every block of a few records, where a search begins.
// Its time likewise goes as its distance from the time of the record before: records written together
// were taken close together.
class FingerprintRecords {
public:
    // The records in path order, each path spelled out while it is looked at.
    class InPathOrder {
    public:
        explicit InPathOrder(const FingerprintRecords& records);
        bool at_end() const { return index_ >= records_.size(); }
        std::string_view path() const { return path_; }
        RecordView record() const;
        void next();

    private:
        friend class FingerprintRecords;
        void read();

        const FingerprintRecords& records_;
        std::size_t index_ = 0;
        const char* next_at_ = nullptr;
        std::string_view coded_;  // the record's files
        std::int64_t taken_ns_ = 0;
        std::string path_;
    };

    // Keeps records as they come (below).
    class Builder;

    FingerprintRecords() = default;

    // The record of exactly this path, valid while the records are.
    std::optional<RecordView> find(std::string_view path) const;
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    // A record as it lies in its block: what its path shares with the one before, the rest of it, its
    // time, and its files.
    struct Coded {
        std::size_t shared = 0;
        std::string_view rest;
        std::int64_t taken_ns = 0;
        std::string_view record;
        const char* next = nullptr;
    };
    // The record at `at`, the one before it in its block taken at `time_before` (0 for the first).
    static Coded coded_at(const char* at, std::int64_t time_before);

    std::optional<RecordView> find_in_block(std::size_t block, std::string_view path) const;
    std::size_t records_in_block(std::size_t block) const;

    // The blocks lie in pieces of memory of their own, each held whole in one: the records are kept as
    // they are read, and a single piece would be copied as it grew.
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::vector<const char*> blocks_;
    std::size_t size_ = 0;
};

// Takes records one by one, best in path order, and keeps them; of two with the same path the later one
// counts, as it would in a map that each took the place of the other.
class FingerprintRecords::Builder {
public:
    void add(std::string_view path, std::int64_t taken_ns, std::span<const RecordedEntry> entries);
    FingerprintRecords finish() &&;

private:
    void add_coded(std::string_view path, std::int64_t taken_ns, std::string_view coded);
    void close_block();
    void fit_last_chunk();
    FingerprintRecords in_path_order() &&;

    FingerprintRecords records_;
    std::string block_;  // the records of the block under way
    std::string coded_;  // the record being added, coded
    std::string path_before_;
    std::int64_t time_before_ = 0;
    char* chunk_at_ = nullptr;  // where the next block goes
    std::size_t chunk_room_ = 0;
    bool in_order_ = true;
};

// The file's text, and back: nothing when the text is not such a file, whole and unchanged.
std::string fingerprint_records_text(const RecordsByPath& records);
std::optional<FingerprintRecords> parse_fingerprint_records(std::string_view text);

// A record that takes the place of the one kept for its path when the records are written; none: that
// path's record goes. `taken_ns`, when given, stands in for the record's own time; a time from the
// clock is never the earliest there is, which stands for none.
// The path is viewed in two pieces: a switch's plans hold theirs split (split_path.h).
struct NewerRecord {
    static constexpr std::int64_t own_time = std::numeric_limits<std::int64_t>::min();
    NewerRecord(PathPieces path, const FingerprintRecord* record = nullptr, std::int64_t taken_ns = own_time)
        : path(path), record(record), taken_ns(taken_ns) {}
    NewerRecord(std::string_view path, const FingerprintRecord* record = nullptr, std::int64_t taken_ns = own_time)
        : NewerRecord(PathPieces{{}, path}, record, taken_ns) {}

    PathPieces path;
    const FingerprintRecord* record = nullptr;
    std::int64_t taken_ns = own_time;
};
// In any order; of two for the same path the later one counts. A list of views takes a fraction of the
// room a map's nodes would.
using NewerRecords = std::vector<NewerRecord>;
// Newer records read by their number, as NewerRecords are, made as they are read: a switch of many
// targets has one or two for each in its plans, which are not copied into a list beside them.
class NewerRecordList {
public:
    virtual ~NewerRecordList() = default;
    virtual std::size_t size() const = 0;
    // None where the number stands for no record, nor for the removal of one.
    virtual std::optional<NewerRecord> at(std::size_t number) const = 0;
};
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
                                  const NewerRecordList& newer, const KeepsRecord& keep);
IoStatus save_fingerprint_records(const CoreContext& core, const FingerprintRecords& records,
                                  const NewerRecords& newer, const KeepsRecord& keep);

}  // namespace quendrel
