#pragma once
// The Original files page: adding files and folders as originals of the selected program, removing
// one, opening and revealing one. Boxes and choosers belong to `parent`, the settings window.

#include "app/app_context.h"
#include "app/app_state.h"
#include "platform/message_boxes.h"

namespace quendrel {

void add_original_file(AppContext& context, const BoxParent& parent);
void add_original_folder(AppContext& context, const BoxParent& parent);
void remove_original_file(AppContext& context, int row, const BoxParent& parent);
void open_original_file(AppContext& context, int row);
void show_original_in_explorer(AppContext& context, int row);

}  // namespace quendrel
