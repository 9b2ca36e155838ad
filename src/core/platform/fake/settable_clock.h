#pragma once
// A clock for tests that runs with the system's and can be put ahead of it: a test that wants a record
// to vouch for files changed a moment ago sets the record time to where it would be once their change
// times had aged, instead of waiting for that. It never goes back, and its times stay on the scale of
// the file system's, which records compare them with.

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace quendrel::testing {

class SettableClock final : public Clock {
public:
    LocalDateTime local_date_time() const override { return system_clock().local_date_time(); }
    std::int64_t record_time_ns() const override {
        return std::max(system_clock().record_time_ns(), ahead_to_.load(std::memory_order_relaxed));
    }

    // From now on the record time is at least `ns`.
    void put_ahead_to(std::int64_t ns) {
        std::int64_t was = ahead_to_.load(std::memory_order_relaxed);
        while (was < ns && !ahead_to_.compare_exchange_weak(was, ns, std::memory_order_relaxed)) {
        }
    }

private:
    // Read by whichever thread of a switch takes a record.
    std::atomic<std::int64_t> ahead_to_{0};
};

}  // namespace quendrel::testing
