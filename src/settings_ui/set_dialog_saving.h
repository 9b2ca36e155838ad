#pragma once
// Ending the edit-set dialog: saving creates or changes the set (and, for the active set, puts the
// changed versions in place at once); closing drops the working copy.

#include <optional>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/app_state.h"
#include "platform/message_boxes.h"

namespace quendrel {

struct ChangedTargets {
    Id program = 0;
    std::vector<Id> targets;  // in target order; only when the dialog edits the active set
};

// Nothing when no dialog is open or its program or set is gone.
std::optional<ChangedTargets> set_dialog_changed_targets(const AppState& app);

void save_set_dialog(AppContext& context, const std::string& name, const BoxParent& parent);
void close_set_dialog(AppContext& context);

}  // namespace quendrel
