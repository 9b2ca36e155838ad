#pragma once
// A request to end the process that a switch holds back while one of its boxes is open (a logout, a
// kill) closes that box as its close button would (Cancel), so that the switch is undone and the
// process ends as it was asked to, instead of waiting for an answer that nobody may give.

#include <memory>

class QSocketNotifier;

namespace quendrel {

class BoxesClosedOnTermination {
public:
    // Watches `termination_notice` (Termination::notice, platform/termination.h) in this thread's event
    // loop, which must exist already, while this object lives; -1 watches nothing.
    explicit BoxesClosedOnTermination(int termination_notice);
    ~BoxesClosedOnTermination();
    BoxesClosedOnTermination(const BoxesClosedOnTermination&) = delete;
    BoxesClosedOnTermination& operator=(const BoxesClosedOnTermination&) = delete;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quendrel
