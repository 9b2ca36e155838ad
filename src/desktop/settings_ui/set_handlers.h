#pragma once
// The Config sets page's commands on the selected program's sets: opening the edit-set dialog for a
// new or the selected set, duplicating and deleting a set. Boxes belong to `parent`.

#include "app/app_context.h"
#include "platform/message_boxes.h"

namespace quendrel {

void new_set(AppContext& context);
void edit_set(AppContext& context);
// 0 duplicates, 1 deletes the selected set; other actions are ignored.
void set_menu_action(AppContext& context, int action, const BoxParent& parent);

}  // namespace quendrel
