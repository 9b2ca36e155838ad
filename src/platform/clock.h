#pragma once
// The local date and time. Tests fix it so that names made from it are predictable.

#include <optional>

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

LocalDateTime local_date_time();

// From now on local_date_time answers `fixed`; std::nullopt gives the real clock back.
void fix_local_date_time(std::optional<LocalDateTime> fixed);

}  // namespace quendrel
