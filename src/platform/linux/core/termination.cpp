#include "platform/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace quendrel {
namespace {

constexpr int deferred_signals[] = {SIGTERM, SIGINT, SIGHUP};

// 0 when no switch runs, else `waiting` while one runs and no request came, else the signal that came.
constexpr int waiting = -1;
std::atomic<int> deferral{0};
struct sigaction previous_actions[3];

// The notice: a pipe that gets a byte when a request is held, and is emptied when the deferral ends.
// The signal handler takes its write end from here, since it must not run the pipe's making.
std::atomic<int> notice_write_end{-1};

// Made once, before any request can be held; both ends stay open until the process ends.
int notice_read_end() {
    static const int read_end = [] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        notice_write_end.store(ends[1]);
        return ends[0];
    }();
    return read_end;
}

void announce_held_request() {
    const int saved_errno = errno;
    if (const int end = notice_write_end.load(); end >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(end, "!", 1);  // a full pipe has announced already
    }
    errno = saved_errno;
}

const struct sigaction* previous_action(int signal_number) {
    for (std::size_t i = 0; i < 3; ++i) {
        if (deferred_signals[i] == signal_number) return &previous_actions[i];
    }
    return nullptr;
}

void end_as_asked(int signal_number) {
    ::sigaction(signal_number, previous_action(signal_number), nullptr);
    ::raise(signal_number);
}

void on_termination_request(int signal_number) {
    if (previous_action(signal_number)->sa_handler == SIG_IGN) return;  // as if this handler were not there
    int running = waiting;
    if (deferral.compare_exchange_strong(running, signal_number)) {  // held until the switch ends
        announce_held_request();
        return;
    }
    if (running != 0) return;  // one request is enough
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
    notice_read_end();
    install_handlers();
    deferral.store(waiting);
}

TerminationDeferral::~TerminationDeferral() {
    const int requested = deferral.exchange(0);
    if (requested <= 0) return;
    take_termination_notice(notice_read_end());  // in case the process goes on: a later box must not take it for a new request
    end_as_asked(requested);
}

bool termination_request_held() { return deferral.load() > 0; }

int termination_notice() { return notice_read_end(); }

void take_termination_notice(int notice) {
    char bytes[16];
    while (::read(notice, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace quendrel
