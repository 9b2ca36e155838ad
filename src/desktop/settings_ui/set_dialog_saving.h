#pragma once
// Ending the edit-set dialog: saving creates or changes the set (and, for the active set, puts the
// changed versions in place at once); closing drops the working copy.

#include <string>

#include "app/app_context.h"
#include "app/app_state.h"
#include "platform/message_boxes.h"

namespace quendrel {

void save_set_dialog(AppContext& context, const std::string& name, const BoxParent& parent);
void close_set_dialog(AppContext& context);

}  // namespace quendrel
