#pragma once
// A lock file held as a switch of another data folder holds it while it works in the same target
// folder. It lets go at the latest after `at_most`: a switch that waits longer than its own bound
// then takes the lock and goes through, which the test sees.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "platform/file_lock.h"

namespace quendrel::testing {

class HeldElsewhere {
public:
    HeldElsewhere(const std::filesystem::path& file, std::chrono::milliseconds at_most)
        : file_(file), lock_(take(file)), letting_go_([this, at_most](const std::stop_token& stop) {
              std::mutex mutex;
              std::condition_variable_any woken;
              std::unique_lock held(mutex);
              woken.wait_for(held, stop, at_most, [] { return false; });
              // As a switch lets go: its lock file goes first.
              std::filesystem::remove(file_);
              lock_.reset();
          }) {}
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;
    // Lets go now.
    ~HeldElsewhere() {
        letting_go_.request_stop();
        letting_go_.join();
    }

private:
    static std::optional<FileLock> take(const std::filesystem::path& file) {
        auto locked = lock_file(file, std::chrono::milliseconds(0), CreatedEntryOwner::Process);
        EXPECT_TRUE(locked && locked.value()) << file;
        if (!locked || !locked.value()) return std::nullopt;
        return std::move(*locked.value());
    }

    std::filesystem::path file_;
    std::optional<FileLock> lock_;
    std::jthread letting_go_;  // last: it ends before the lock goes
};

}  // namespace quendrel::testing
