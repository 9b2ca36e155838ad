#pragma once
// Choosing what the window shows: a program, one of its sets, a page tab. Changing what is shown
// ends a hotkey recording, which would otherwise go on out of sight.

namespace quendrel {

void select_program(int index);
void select_set(int index);
void program_tab_changed();

}  // namespace quendrel
