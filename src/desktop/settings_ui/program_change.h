#pragma once
// The window's commands that change a program while one of its sets may be live hand the change to
// the switch desk, which plans it in the records as they are under the switch lock, asks about the
// edits of the live files it puts back, changes, and records config.json and state.json. Here the
// report comes back into the application: its records, the command's own status, the boxes.

#include <functional>

#include "app/app_context.h"
#include "app/app_state.h"
#include "desk/switch_desk.h"
#include "platform/message_boxes.h"

namespace quendrel {

struct WindowChange {
    PlanChange plan;
    // Once the change is made (and recorded or not), with its records held: the command's status and
    // selection.
    std::function<void(AppContext& context, AppState& app)> done;
    // Denied access offers to put the program's originals back with administrator rights.
    bool offers_elevated_reset = false;
};

// Runs the change at the desk and reports it. The caller must not hold the state.
void change_at_desk(AppContext& context, const BoxParent& parent, WindowChange change);

}  // namespace quendrel
