#pragma once
// The toolkit's message boxes as assistive technology meets them: an alert titled like its window,
// its text as its value, and modal while it keeps the rest of the program from input.

namespace quendrel {

// Takes over the accessible interface of every message box of the process shown after it; calling it
// again changes nothing.
void install_box_accessibility();

}  // namespace quendrel
