#pragma once
// The mapping table of the selected set: opening and revealing a row's original or the set's version
// of it, and pointing the set at another version. Boxes and choosers belong to `parent`.

#include "app/app_context.h"
#include "platform/message_boxes.h"

namespace quendrel {

void open_mapped_original(AppContext& context, int row);
void show_mapped_original_in_explorer(AppContext& context, int row);
void open_set_version(AppContext& context, int row);
void show_set_version_in_explorer(AppContext& context, int row);
void reassign_set_version(AppContext& context, int row, const BoxParent& parent);

}  // namespace quendrel
