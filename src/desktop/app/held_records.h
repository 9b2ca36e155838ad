#pragma once
// The records (config.json's and state.json's) as the application last read or saved them or was
// handed them by the switch desk. They live beside the application state, not in it: a handler is
// given them and hands the new ones back, so one that only reads them needs no borrow, and nothing
// is borrowed while a box is open. The UI thread's only.

#include <utility>

#include "desk/switch_report.h"

namespace quendrel {

class HeldRecords {
public:
    HeldRecords() = default;
    explicit HeldRecords(Records records) : records_(std::move(records)) {}
    HeldRecords(const HeldRecords&) = delete;
    HeldRecords& operator=(const HeldRecords&) = delete;

    // Valid until the next `replace`: copy what must outlast a box, which lets other work run.
    const Records& current() const { return records_; }
    void replace(Records records) { records_ = std::move(records); }

private:
    Records records_;
};

}  // namespace quendrel
