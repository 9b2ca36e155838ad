#include "platform/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <mutex>

namespace quendrel {
namespace {

constexpr int deferred_signals[] = {SIGTERM, SIGINT, SIGHUP};

// 0 when no switch runs, else `waiting` while one runs and no request came, else the signal that came.
constexpr int waiting = -1;

// What the signal handler reaches. A handler gets nothing but the signal's number, so this one object
// must be the process's own: the request held, and the write end of the notice, a pipe that gets a
// byte when a request is held and is emptied when the deferral ends. The pipe is made once, before
// any request can be held, and both ends stay open until the process ends.
struct HeldRequest {
    std::atomic<int> signal{0};
    std::atomic<int> notice_write_end{-1};
    std::once_flag notice_made;
    int notice_read_end = -1;
};
HeldRequest held_request;

int notice_read_end() {
    std::call_once(held_request.notice_made, [] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
        held_request.notice_write_end.store(ends[1]);
        held_request.notice_read_end = ends[0];
    });
    return held_request.notice_read_end;
}

void announce_held_request() {
    const int saved_errno = errno;
    if (const int end = held_request.notice_write_end.load(); end >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(end, "!", 1);  // a full pipe has announced already
    }
    errno = saved_errno;
}

// Installed only while requests are held: the first request is held until the switch ends.
void on_termination_request(int signal_number) {
    int running = waiting;
    if (held_request.signal.compare_exchange_strong(running, signal_number)) announce_held_request();
}

}  // namespace

struct SignalTermination::ProcessHandling {
    struct sigaction actions[std::size(deferred_signals)];
};

SignalTermination::SignalTermination() : before_(std::make_unique<ProcessHandling>()) { notice_read_end(); }

SignalTermination::~SignalTermination() = default;

// The process's own handling (default or its own handler) is kept and given back when holding ends;
// it is looked at anew each time, in case it was changed meanwhile. A signal the process ignores
// gets no handler.
void SignalTermination::hold_requests() {
    held_request.signal.store(waiting);
    for (std::size_t i = 0; i < std::size(deferred_signals); ++i) {
        struct sigaction action {};
        action.sa_handler = on_termination_request;
        ::sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(deferred_signals[i], &action, &before_->actions[i]);
        if (before_->actions[i].sa_handler == SIG_IGN) ::sigaction(deferred_signals[i], &before_->actions[i], nullptr);
    }
}

void SignalTermination::end_holding() {
    for (std::size_t i = 0; i < std::size(deferred_signals); ++i)
        ::sigaction(deferred_signals[i], &before_->actions[i], nullptr);
    const int requested = held_request.signal.exchange(0);
    if (requested <= 0) return;
    take_termination_notice(notice_read_end());  // in case the process goes on: a later box must not take it for a new request
    ::raise(requested);  // the process ends as it was asked to
}

bool SignalTermination::request_held() const { return held_request.signal.load() > 0; }

int SignalTermination::notice() const { return notice_read_end(); }

void take_termination_notice(int notice) {
    char bytes[16];
    while (::read(notice, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace quendrel
