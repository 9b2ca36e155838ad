#pragma once
// The record of the copy-backs under way, in the data folder: what each made beside its set's file
// and what was there before, written and flushed before the copy is made, so that the next run clears
// what a killed copy-back left in the set's folder, and keeps the set's file it was to keep. A copy-back
// whose helper could not be cleared stays listed while the next ones add theirs.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/core_context.h"
#include "platform/file_ops.h"
#include "switcher/entry_identity.h"

namespace quendrel {

inline constexpr std::string_view copy_back_record_file_name = "copy-back.json";

struct CopyBackRecord {
    std::filesystem::path set_file;  // absolute, without a trailing "/"
    std::string helper;              // the live copy's name beside the set's file, until it takes its place
    std::string kept;                // the name the set's own file is kept under (made unique when taken)
    std::optional<EntryIdentity> set_file_identity;  // what was at the set file's name before; none: nothing
    bool keep = false;  // the set's own file is kept, never removed: it changed since it was applied,
    // or (`copy_is_another_version`) the copy that replaces it may be another version of the target
    // rather than an edit of the set's file, or (`copy_not_from_set_file`) nothing shows that the live
    // target came from the set's file
    bool copy_is_another_version = false;
    bool copy_not_from_set_file = false;
    bool operator==(const CopyBackRecord&) const = default;
};

// Every copy-back whose helper is still to be cleared, oldest first.
using CopyBackRecords = std::vector<CopyBackRecord>;

// Writes the record and flushes it and the data folder; with none left, removes it as
// remove_copy_back_record does. EILSEQ when a path cannot be written as text.
IoStatus write_copy_back_records(const CoreContext& core, const CopyBackRecords& records);

// The record a copy-back left: none when there is none, the worded error when it cannot be read.
Result<std::optional<std::string>> read_copy_back_record_text(const CoreContext& core);
// None when the text is not a record this program writes, naming entries beside the set's file; one
// copy-back alone is written as before such records could list more.
std::optional<CopyBackRecords> parse_copy_back_records(std::string_view text);

// The copy-back is settled. A record that stays is looked at again by the next run, which finds nothing.
void remove_copy_back_record(const CoreContext& core);

}  // namespace quendrel
