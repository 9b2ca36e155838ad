#pragma once
// The toolkit's message boxes and file pickers as assistive technology meets them: a box is an alert
// titled like its window with its text as its value, a picker a dialog, and each says it is modal
// while it keeps the rest of the program from input; a paragraph of a box is a text, and a row of
// buttons reports no focus of its own.

namespace quendrel {

// Takes over the accessible interface of every message box and file picker of the process shown after
// it; calling it again changes nothing.
void install_box_accessibility();

}  // namespace quendrel
