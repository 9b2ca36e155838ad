#pragma once
// The one road by which the tray, the hotkeys and the settings window switch a program to a set:
// the edit question, the switch, the status, saving, the report and the elevated retry.

#include <optional>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "model/records.h"
#include "platform/message_boxes.h"

namespace quendrel {

enum class EditAnswer { GoOn = 0, CopyBack = 1, Cancel = 2 };

// Asks whether to copy edited live files of the program back first (only `targets` when given).
// A question that cannot be asked, because the application state is busy, counts as Cancel.
EditAnswer confirm_edited_files(AppContext& context, const BoxParent& parent, Id program,
                                const std::optional<std::vector<Id>>& targets);

// After a switch met denied access: a failure status, and the offer to switch the program to the set
// again with administrator rights. The caller must not hold the application state.
void offer_elevated_retry(AppContext& context, Id program, Id set, const std::string& error, const BoxParent& parent);

// Every outcome is reported to the user; boxes belong to `parent`.
void activate_set_interactive(AppContext& context, Id program, Id set, const BoxParent& parent);

}  // namespace quendrel
