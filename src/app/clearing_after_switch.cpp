#include "app/clearing_after_switch.h"

#include <system_error>

#include "switcher/pending_clean_up.h"

namespace quendrel {

void ClearingAfterSwitch::start(SwitchSession session, std::shared_ptr<PendingCleanUp> clean_up) {
    wait();
    if (!clean_up) return;
    // The captures go in reverse order: the removal is done (by its destructor, if not by the call)
    // before the session gives its lock back.
    auto run = [session = std::move(session), clean_up = std::move(clean_up)] { clean_up->run(); };
    try {
        thread_ = std::thread(std::move(run));
    } catch (const std::system_error&) {
        // No thread: the removal ran here when the work was dropped.
    }
}

void ClearingAfterSwitch::wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace quendrel
