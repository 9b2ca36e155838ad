#pragma once
// Requests to end the process for tests, without a signal: the test asks, as a signal would, and
// learns whether and when the process would have ended, which goes on instead.

#include <atomic>
#include <functional>
#include <optional>

#include "platform/termination.h"

namespace quendrel::testing {

class FakeTermination final : public Termination {
public:
    // A request to end, as a signal would bring it: held while requests are held, else the process
    // would end now.
    void request() {
        if (holding_) held_ = true;
        else end(Ended::AtOnce);
    }
    // A request that comes as soon as requests have begun to be held `nth` times from now (1: the
    // next time): in the middle of that step.
    void request_at_hold(int nth) { request_at_hold_ = nth; }

    // Run where the process would end, for the test to see what it would leave.
    std::function<void()> when_ending;

    enum class Ended { AtOnce, AfterHolding };
    std::optional<Ended> ended() const { return ended_; }

    bool request_held() const override { return held_; }
    int notice() const override { return -1; }

private:
    void hold_requests() override {
        holding_ = true;
        if (request_at_hold_ > 0 && --request_at_hold_ == 0) held_ = true;
    }
    void end_holding() override {
        holding_ = false;
        if (held_.exchange(false)) end(Ended::AfterHolding);
    }
    void end(Ended how) {
        ended_ = how;
        if (when_ending) when_ending();
    }

    // A switch may ask from another thread than the one it holds requests on.
    std::atomic<bool> holding_{false};
    std::atomic<bool> held_{false};
    std::atomic<int> request_at_hold_{0};
    std::optional<Ended> ended_;
};

// For tests that send no request: one the whole test program shares.
inline FakeTermination& unrequested_termination() {
    static FakeTermination termination;
    return termination;
}

}  // namespace quendrel::testing
