#pragma once
// The local date and time, and the time records of files are taken at, read through a clock the entry
// point hands down, so that tests can fix them: names made from the date are predictable, and a test
// need not wait for file times to age before a record vouches for them.

#include <cstdint>

namespace quendrel {

struct LocalDateTime {
    int year = 0;
    int month = 0;   // 1 to 12
    int day = 0;     // 1 to 31
    int hour = 0;    // 0 to 23
    int minute = 0;
    int second = 0;
    bool operator==(const LocalDateTime&) const = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime local_date_time() const = 0;
    // Now, in nanoseconds since the epoch by the clock the system takes file times from: what a
    // record of files compares their change times with.
    virtual std::int64_t record_time_ns() const = 0;
};

// The system's clock in the local time zone.
const Clock& system_clock();

}  // namespace quendrel
