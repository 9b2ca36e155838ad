#pragma once

#include <algorithm>
#include <chrono>

namespace quendrel {

// The time from now until `deadline`; none once it has passed.
inline std::chrono::milliseconds left_until(std::chrono::steady_clock::time_point deadline) {
    using std::chrono::milliseconds;
    return std::max(std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now()), milliseconds(0));
}

}  // namespace quendrel
