#pragma once
// The records as read, copied into a map that a test can compare and change.

#include "switcher/fingerprint_records.h"

namespace quendrel::testing {

inline RecordsByPath records_by_path(const FingerprintRecords& records) {
    RecordsByPath copied;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto [path, record] = records[i];
        copied.emplace(path, FingerprintRecord{record.taken_ns, {record.entries.begin(), record.entries.end()}});
    }
    return copied;
}

}  // namespace quendrel::testing
