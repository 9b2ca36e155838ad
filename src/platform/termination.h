#pragma once
// Requests to end the process (SIGTERM, SIGINT, SIGHUP) that arrive while files are being switched
// wait until the switch has finished or been undone; then the process ends as it was asked to.

namespace quendrel {

// While one exists, such a request is held back. Created and ended on one thread; never nested. A
// signal the process ignores stays ignored.
class TerminationDeferral {
public:
    TerminationDeferral();
    ~TerminationDeferral();
    TerminationDeferral(const TerminationDeferral&) = delete;
    TerminationDeferral& operator=(const TerminationDeferral&) = delete;
};

}  // namespace quendrel
