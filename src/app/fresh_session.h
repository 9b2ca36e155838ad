#pragma once
// How every interactive switch begins: the switch lock first, then the state as it is on disk.

#include <string>
#include <vector>

#include "base/result.h"
#include "switcher/switch_session.h"

namespace quendrel {

struct FreshSession {
    SwitchSession session;
    std::vector<std::string> report;  // what opening it settled or found, to show the user
};

// Opens the switch session and reads state.json again under it: another process may have switched
// since it was last read, and opening may have settled an interrupted switch. The status names what
// was settled. Fails with the session's text when another switch is running.
Result<FreshSession> open_fresh_session();

}  // namespace quendrel
