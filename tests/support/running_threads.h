#pragma once
// How many threads the test process runs, as the kernel counts them. A joined thread may still be
// listed for a moment while the kernel finishes its exit, so a test waits for the count to drop.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <thread>

namespace quendrel::testing {

inline std::size_t running_threads() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// Whether the count drops to `count` or below within a few seconds.
inline bool threads_drop_to(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (running_threads() > count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace quendrel::testing
