#pragma once
// A switch of the tray or the window answers at once: the removal of what it superseded runs
// afterwards on a thread of its own, in the switch's session, so no other switch of this process or
// any other begins before it is done. The desk's next switch waits for it first.

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "switcher/switch_session.h"

namespace quendrel {

class PendingCleanUp;

class ClearingAfterSwitch {
public:
    ClearingAfterSwitch() = default;
    ~ClearingAfterSwitch() { wait(); }
    ClearingAfterSwitch(const ClearingAfterSwitch&) = delete;
    ClearingAfterSwitch& operator=(const ClearingAfterSwitch&) = delete;

    // Waits for the one before, then starts this one; runs it here when no thread can be had.
    void start(SwitchSession session, std::shared_ptr<PendingCleanUp> clean_up);

    // Returns once no removal runs any more.
    void wait();
    // The same, but gives up at `deadline`: false when a removal still runs then.
    bool wait_until(std::chrono::steady_clock::time_point deadline);

private:
    std::thread thread_;
    std::future<void> done_;  // ready once the removal is done and its session has let go
};

}  // namespace quendrel
