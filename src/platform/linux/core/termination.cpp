#include "platform/termination.h"

#include <signal.h>

#include <atomic>

namespace quendrel {
namespace {

constexpr int deferred_signals[] = {SIGTERM, SIGINT, SIGHUP};

// 0 when no switch runs, else `waiting` while one runs and no request came, else the signal that came.
constexpr int waiting = -1;
std::atomic<int> deferral{0};
struct sigaction previous_actions[3];

void end_as_asked(int signal_number) {
    for (std::size_t i = 0; i < 3; ++i) {
        if (deferred_signals[i] == signal_number) ::sigaction(signal_number, &previous_actions[i], nullptr);
    }
    ::raise(signal_number);
}

void on_termination_request(int signal_number) {
    int running = waiting;
    if (deferral.compare_exchange_strong(running, signal_number)) return;  // held until the switch ends
    if (running != 0) return;                                               // one request is enough
    end_as_asked(signal_number);
}

// The process's own handling (default, ignored or its own handler) is kept and used once no switch
// runs; it is looked at anew each time, in case it was changed meanwhile.
void install_handlers() {
    for (std::size_t i = 0; i < 3; ++i) {
        struct sigaction current {};
        ::sigaction(deferred_signals[i], nullptr, &current);
        if (current.sa_handler == on_termination_request) continue;
        struct sigaction action {};
        action.sa_handler = on_termination_request;
        ::sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(deferred_signals[i], &action, &previous_actions[i]);
    }
}

}  // namespace

TerminationDeferral::TerminationDeferral() {
    install_handlers();
    deferral.store(waiting);
}

TerminationDeferral::~TerminationDeferral() {
    const int requested = deferral.exchange(0);
    if (requested > 0) end_as_asked(requested);
}

}  // namespace quendrel
