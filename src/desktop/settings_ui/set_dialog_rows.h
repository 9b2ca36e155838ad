#pragma once
// The edit-set dialog's row actions: choose a version, copy the original as a new version, go back
// to the original, open the chosen version. They change the dialog's working copy only; the copy is
// the one that creates a file. Nothing happens for the Default set's dialog, which edits only a name.

#include "app/app_context.h"
#include "platform/message_boxes.h"

namespace quendrel {

void choose_row_file(AppContext& context, int row, const BoxParent& parent);
void copy_original_for_row(AppContext& context, int row, const BoxParent& parent);
void reset_row_to_original(AppContext& context, int row);
void open_row_file(AppContext& context, int row);

}  // namespace quendrel
