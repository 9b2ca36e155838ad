#pragma once
// The tray's and the window's switches answer at once: the removal of what a switch superseded runs
// afterwards on a thread of its own, in the switch's session, so no other switch of this process or
// any other begins before it is done. The next session of this process waits for it first.

#include <memory>
#include <thread>

#include "switcher/switch_session.h"

namespace quendrel {

class PendingCleanUp;

class ClearingAfterSwitch {
public:
    ClearingAfterSwitch() = default;
    ~ClearingAfterSwitch() { wait(); }
    ClearingAfterSwitch(ClearingAfterSwitch&&) noexcept = default;
    ClearingAfterSwitch& operator=(ClearingAfterSwitch&& other) noexcept {
        wait();
        thread_ = std::move(other.thread_);
        return *this;
    }
    ClearingAfterSwitch(const ClearingAfterSwitch&) = delete;
    ClearingAfterSwitch& operator=(const ClearingAfterSwitch&) = delete;

    // Waits for the one before, then starts this one; runs it here when no thread can be had.
    void start(SwitchSession session, std::shared_ptr<PendingCleanUp> clean_up);

    // Returns once no removal runs any more.
    void wait();

private:
    std::thread thread_;
};

}  // namespace quendrel
