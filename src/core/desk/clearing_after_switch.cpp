/*
 * Runs the removal left by a switch on a thread that holds the switch's session until the removal
 * ends, and keeps at most one such thread: start and wait join the previous thread first. The
 * future lets wait_until check for the end with a deadline, which a join cannot do.
 */
#include "desk/clearing_after_switch.h"

#include <optional>
#include <system_error>

#include "switcher/pending_clean_up.h"

namespace quendrel {
namespace {

// The removal, then the session's lock: no other switch begins before the removal is done.
struct Clearing {
    std::optional<SwitchSession> session;
    std::shared_ptr<PendingCleanUp> clean_up;

    void run() {
        clean_up->run();
        // The clean-up goes before the session, so the session's lock outlasts the removal.
        clean_up.reset();
        session.reset();
    }
};

}  // namespace

void ClearingAfterSwitch::start(SwitchSession session, std::shared_ptr<PendingCleanUp> clean_up) {
    wait();
    // Without a clean-up, the session is closed as soon as this call returns.
    if (!clean_up) return;
    auto clearing = std::make_shared<Clearing>(Clearing{std::move(session), std::move(clean_up)});
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    try {
        thread_ = std::thread([clearing, done = std::move(done)]() mutable {
            clearing->run();
            done.set_value();
        });
        done_ = std::move(finished);
    } catch (const std::system_error&) {
        // The promise then goes with the unstarted lambda, so done_ stays empty and wait_until
        // returns at once.
        clearing->run();  // no thread: here and now
    }
}

void ClearingAfterSwitch::wait() {
    if (thread_.joinable()) thread_.join();
    done_ = {};
}

bool ClearingAfterSwitch::wait_until(std::chrono::steady_clock::time_point deadline) {
    if (done_.valid() && done_.wait_until(deadline) != std::future_status::ready) return false;
    wait();
    return true;
}

}  // namespace quendrel
