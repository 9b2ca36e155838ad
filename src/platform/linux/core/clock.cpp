/*
 * Gives the local calendar date and time, split into year, month, day, hour, minute and second,
 * unless a fixed value has been set, which is returned instead; a mutex guards that value across
 * threads.
 */
#include "platform/clock.h"

#include <ctime>
#include <mutex>

namespace quendrel {
namespace {
std::mutex fixed_mutex;
std::optional<LocalDateTime> fixed_time;
}  // namespace

LocalDateTime local_date_time() {
    {
        std::lock_guard lock(fixed_mutex);
        if (fixed_time) return *fixed_time;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void fix_local_date_time(std::optional<LocalDateTime> fixed) {
    std::lock_guard lock(fixed_mutex);
    fixed_time = fixed;
}

}  // namespace quendrel
