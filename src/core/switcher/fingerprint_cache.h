#pragma once
// The fingerprint records of one switch, read from the data folder's file once and shared by its edit
// check, which may run on a thread of its own, its staging and its recording, which writes them back
// once. What was read is never changed, so any thread may look at it at any time; what an edit check
// learnt is handed over and written with the switch's own records.

#include <mutex>

#include "platform/core_context.h"
#include "switcher/fingerprint_records.h"

namespace quendrel {

class FingerprintCache {
public:
    // Reads the folder's file; no records when it is missing or unusable.
    explicit FingerprintCache(const CoreContext& core);
    FingerprintCache(const FingerprintCache&) = delete;
    FingerprintCache& operator=(const FingerprintCache&) = delete;

    const CoreContext& core() const { return core_; }
    const FingerprintRecords& records() const { return records_; }

    // Records an edit check took anew, from any thread; a later one for the same path wins.
    void add_learned(RecordsByPath learned);
    // What the edit checks learnt so far, handed to the one who writes the records back.
    RecordsByPath take_learned();

private:
    const CoreContext& core_;
    const FingerprintRecords records_;
    std::mutex learned_mutex_;
    RecordsByPath learned_;
};

}  // namespace quendrel
