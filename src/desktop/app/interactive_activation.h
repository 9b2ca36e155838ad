#pragma once
// How the tray, the hotkeys and the settings window's Activate switch a program to a set: at the
// switch desk, with the edit question as a box; then the status, the report and the elevated retry.

#include <string>

#include "app/app_context.h"
#include "desk/switch_report.h"
#include "model/records.h"
#include "platform/message_boxes.h"

namespace quendrel {

// After a switch or change met denied access: a failure status, and the offer to switch the program
// to the set again with administrator rights. The caller must not hold the application state.
void offer_elevated_retry(AppContext& context, const ElevatedOffer& offer, const BoxParent& parent);

// Every outcome is reported to the user; boxes belong to `parent`.
void activate_set_interactive(AppContext& context, Id program, Id set, const BoxParent& parent);

}  // namespace quendrel
