#pragma once
// The local date and time, read through a clock the entry point hands down, so that tests can fix it
// and names made from it are predictable.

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
};

// The system's clock in the local time zone.
const Clock& system_clock();

}  // namespace quendrel
