#pragma once
// A message box that fits its screen whatever its text holds: as wide as its text asks but never wider
// than the screen, its title bar and its buttons on the screen, the text scrolled where it is taller.

class QMessageBox;

namespace quendrel {

// Lays out the box's text anew, in place of the toolkit's one label: paragraphs wrap at the box's
// width, and each line of a list ("• " first: the names of files) stays one line, elided in the
// middle where it is too long, its whole text as its tooltip and as its name for assistive
// technology. Call it once the box has its text and buttons, before it is shown.
void fit_box_to_screen(QMessageBox& box);

}  // namespace quendrel
