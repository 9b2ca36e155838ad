#pragma once
// A start settles what an interrupted switch left before it reads anything, so that state.json agrees
// with the files. While another process holds the switch lock (a long switch from the command line),
// the tray does not wait for it: it comes up at once, and the settling follows once the lock is free.

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_context.h"
#include "app/app_status.h"
#include "platform/core_context.h"

namespace quendrel {

class SwitchDesk;

// Whether the switch lock could be had within `wait`; it is not kept. A lock that cannot be taken at all
// counts as free: opening the session then says why.
bool switch_lock_free(const CoreContext& core, std::chrono::milliseconds wait);

// What the start settled, worded for the user, and the status that leaves; nothing to tell when empty.
struct StartSettling {
    std::vector<std::string> texts;
    std::optional<AppStatus> status;
};

// Settles at `desk` now, waiting no longer than the desk's lock wait.
StartSettling settle_at(SwitchDesk& desk);

// Waits on a thread of its own until the switch lock is free, then settles at the desk on the UI thread,
// takes state.json as it is then and tells what was settled as a start does. Going, it ends the wait.
class SettlingOnceFree {
public:
    explicit SettlingOnceFree(AppContext& context);

private:
    std::jthread waiter_;
};

}  // namespace quendrel
