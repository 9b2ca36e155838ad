#pragma once
// Requests to end the process (SIGTERM, SIGINT, SIGHUP) that arrive while files are being switched
// wait until the switch has finished or been undone; then the process ends as it was asked to.

#include <memory>

namespace quendrel {

// While one exists, such a request is held back. Created and ended on one thread; never nested. A
// signal the process ignores stays ignored and is not held.
class TerminationDeferral {
public:
    TerminationDeferral();
    ~TerminationDeferral();
    TerminationDeferral(const TerminationDeferral&) = delete;
    TerminationDeferral& operator=(const TerminationDeferral&) = delete;

private:
    struct ProcessHandling;  // what the process did with each signal before
    std::unique_ptr<ProcessHandling> before_;
};

// Whether a deferral holds a request back now: a switch asks no question then, since nobody may be
// there to answer it.
bool termination_request_held();

// A descriptor that becomes readable when a deferral holds a request back, for an event loop to
// watch: a box open in the middle of a switch is closed then, so that the switch can end. -1 when
// none could be made.
int termination_notice();

// Empties the notice, so that it becomes readable again at the next request.
void take_termination_notice(int notice);

}  // namespace quendrel
