#pragma once
// The records as read, copied into a map that a test can compare and change.

#include "switcher/fingerprint_records.h"

namespace quendrel::testing {

inline RecordsByPath records_by_path(const FingerprintRecords& records) {
    RecordsByPath copied;
    for (FingerprintRecords::InPathOrder at(records); !at.at_end(); at.next()) {
        const RecordView record = at.record();
        copied.emplace(at.path(), FingerprintRecord{record.taken_ns, {record.entries.begin(), record.entries.end()}});
    }
    return copied;
}

}  // namespace quendrel::testing
