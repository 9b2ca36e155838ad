/*
 * Reads the system clock for local time split into calendar fields and for a nanosecond timestamp,
 * through one shared Clock object that lives for the rest of the run.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace quendrel {
namespace {

class SystemClock final : public Clock {
public:
    LocalDateTime local_date_time() const override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar numbers.
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    }
    std::int64_t record_time_ns() const override {
        const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    }
};

}  // namespace

const Clock& system_clock() {
    static const SystemClock clock;
    return clock;
}

}  // namespace quendrel
