#pragma once
// How every interactive switch begins: the switch lock first, then the state as it is on disk.

#include <chrono>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "base/result.h"
#include "switcher/switch_session.h"

namespace quendrel {

// How long a switch asked for on the UI thread (window, tray menu, hotkey) waits for another
// process's switch to end: briefly, so the tray never freezes; then it says "Another switch is still
// running." and the user tries again.
inline constexpr std::chrono::seconds interactive_switch_lock_wait{1};

struct FreshSession {
    SwitchSession session;
    std::vector<std::string> report;  // what opening it settled or found, to show the user
};

// Opens the switch session and reads state.json again under it: another process may have switched
// since it was last read, and opening may have settled an interrupted switch. The status names what
// was settled. Fails with the session's text when another switch is still running after
// interactive_switch_lock_wait.
Result<FreshSession> open_fresh_session(AppContext& context);

}  // namespace quendrel
