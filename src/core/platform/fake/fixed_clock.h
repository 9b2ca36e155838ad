#pragma once
// A clock for tests that always answers the same moment.

#include "platform/clock.h"

namespace quendrel::testing {

class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime moment) : moment_(moment) {}
    LocalDateTime local_date_time() const override { return moment_; }

private:
    LocalDateTime moment_;
};

}  // namespace quendrel::testing
