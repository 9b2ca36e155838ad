#pragma once
// Choosing what the window shows: a program, one of its sets, a page tab. Changing what is shown
// ends a hotkey recording, which would otherwise go on out of sight.

#include "app/app_context.h"

namespace quendrel {

void select_program(AppContext& context, int index);
void select_set(AppContext& context, int index);
void program_tab_changed(AppContext& context);

}  // namespace quendrel
