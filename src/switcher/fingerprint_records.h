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

#include "platform/core_context.h"
#include "platform/file_ops.h"
#include "switcher/fingerprint_record.h"

namespace quendrel {

inline constexpr std::string_view fingerprint_records_file_name = "fingerprints.cache";

using FingerprintRecords = std::map<std::string, FingerprintRecord, std::less<>>;

// The file's text, and back: nothing when the text is not such a file, whole and unchanged.
std::string fingerprint_records_text(const FingerprintRecords& records);
std::optional<FingerprintRecords> parse_fingerprint_records(std::string_view text);

// A record that takes the place of the one kept for its path when the records are written; none: that
// path's record goes. `taken_ns`, when given, stands in for the record's own time.
struct NewerRecord {
    const FingerprintRecord* record = nullptr;
    std::optional<std::int64_t> taken_ns{};
};
using NewerRecords = std::map<std::string_view, NewerRecord, std::less<>>;
// Each of `records` as the newer record of its path; `records` must outlive the answer.
NewerRecords newer_records(const FingerprintRecords& records);
// Whether a path's record is written at all.
using KeepsRecord = std::function<bool(std::string_view path)>;

// The records in the folder's file; none when there is no usable one.
FingerprintRecords load_fingerprint_records(const CoreContext& core);
// Replaces the folder's file as data files are written, without flushing it: a cache lost in a crash is
// read again, and state.json, flushed before it, holds the switch.
IoStatus save_fingerprint_records(const CoreContext& core, const FingerprintRecords& records);
// The same with `newer` in place of the records of their paths, and only the paths `keep` accepts:
// what was read is written back changed without being copied or changed itself.
IoStatus save_fingerprint_records(const CoreContext& core, const FingerprintRecords& records,
                                  const NewerRecords& newer, const KeepsRecord& keep);

}  // namespace quendrel
