#pragma once
// Requests to end the process (SIGTERM, SIGINT, SIGHUP) that arrive while files are being switched
// wait until the switch has finished or been undone; then the process ends as it was asked to.

#include <memory>

namespace quendrel {

// How the process treats such requests, made by the entry point and handed down in the context;
// tests hand a fake that they can ask to end without a signal.
class Termination {
public:
    virtual ~Termination() = default;

    // Whether a request is held back now: a switch asks no question then, since nobody may be there
    // to answer it.
    virtual bool request_held() const = 0;

    // A descriptor that becomes readable when a request is held back, for an event loop to watch: a
    // box open in the middle of a switch is closed then, so that the switch can end. -1 when there
    // is none.
    virtual int notice() const = 0;

private:
    friend class TerminationDeferral;
    // From the first to the second call a request is held back; at the second a held one ends the
    // process. Called on one thread; never nested.
    virtual void hold_requests() = 0;
    virtual void end_holding() = 0;
};

// While one exists, a request to end the process is held back.
class TerminationDeferral {
public:
    explicit TerminationDeferral(Termination& termination) : termination_(termination) {
        termination_.hold_requests();
    }
    ~TerminationDeferral() { termination_.end_holding(); }
    TerminationDeferral(const TerminationDeferral&) = delete;
    TerminationDeferral& operator=(const TerminationDeferral&) = delete;

private:
    Termination& termination_;
};

// The process's own signals. A signal the process ignores stays ignored and is not held. Every
// instance answers for the one process: make one, at the entry point.
class SignalTermination final : public Termination {
public:
    SignalTermination();
    ~SignalTermination() override;
    SignalTermination(const SignalTermination&) = delete;
    SignalTermination& operator=(const SignalTermination&) = delete;

    bool request_held() const override;
    int notice() const override;

private:
    void hold_requests() override;
    void end_holding() override;

    struct ProcessHandling;  // what the process did with each signal before
    std::unique_ptr<ProcessHandling> before_;
};

// Empties a notice, so that it becomes readable again at the next request.
void take_termination_notice(int notice);

}  // namespace quendrel
