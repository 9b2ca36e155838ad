#pragma once
// The fingerprint records of one data folder, by the path each fingerprint was taken of, and their
// file beside state.json. The file is a cache: one that is missing, damaged or of another version
// counts as empty, and everything is read as if it had never been.

#include <filesystem>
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

// The records in the folder's file; none when there is no usable one.
FingerprintRecords load_fingerprint_records(const CoreContext& core);
// Replaces the folder's file as data files are written, without flushing it: a cache lost in a crash is
// read again, and state.json, flushed before it, holds the switch.
IoStatus save_fingerprint_records(const CoreContext& core, const FingerprintRecords& records);

}  // namespace quendrel
