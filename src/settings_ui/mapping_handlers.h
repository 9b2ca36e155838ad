#pragma once
// The mapping table of the selected set: opening and revealing a row's original or the set's version
// of it, and pointing the set at another version. Boxes and choosers belong to `parent`.

#include "platform/message_boxes.h"

namespace quendrel {

void open_mapped_original(int row);
void show_mapped_original_in_explorer(int row);
void open_set_version(int row);
void show_set_version_in_explorer(int row);
void reassign_set_version(int row, const BoxParent& parent);

}  // namespace quendrel
