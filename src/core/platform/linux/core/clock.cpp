#include "platform/clock.h"

#include <ctime>

namespace quendrel {
namespace {

class SystemClock final : public Clock {
public:
    LocalDateTime local_date_time() const override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    }
};

}  // namespace

const Clock& system_clock() {
    static const SystemClock clock;
    return clock;
}

}  // namespace quendrel
