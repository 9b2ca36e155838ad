#pragma once
// A clock for tests that always answers the same moment.

#include <cstdint>

#include "platform/clock.h"

namespace quendrel::testing {

class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime moment, std::int64_t record_time_ns = 0)
        : moment_(moment), record_time_ns_(record_time_ns) {}
    LocalDateTime local_date_time() const override { return moment_; }
    std::int64_t record_time_ns() const override { return record_time_ns_; }

private:
    LocalDateTime moment_;
    std::int64_t record_time_ns_;
};

}  // namespace quendrel::testing
