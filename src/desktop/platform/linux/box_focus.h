#pragma once
// The focus in a message box: only its buttons take it, so that Tab and assistive technology find
// nothing else to put it on, while its text stays selectable with the mouse and the copy key (Ctrl+C)
// copies what is selected, wherever the focus is.

class QMessageBox;

namespace quendrel {

// Call it once the box has its text, its buttons and its layout.
void keep_focus_on_buttons(QMessageBox& box);

}  // namespace quendrel
