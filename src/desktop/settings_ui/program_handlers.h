#pragma once
// The window's commands on a program as a whole: the name dialog for a new or renamed program, and
// deleting a program. Boxes belong to `parent`, the settings window.

#include <string>

#include "app/app_context.h"
#include "platform/message_boxes.h"

namespace quendrel {

void new_program(AppContext& context);
// 0 renames, 1 deletes the selected program; other actions are ignored.
void program_menu_action(AppContext& context, int action, const BoxParent& parent);
void save_program_dialog(AppContext& context, const std::string& name, const BoxParent& parent);
void close_program_dialog(AppContext& context);

}  // namespace quendrel
