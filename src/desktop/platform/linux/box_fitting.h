#pragma once
// A message box that fits its screen whatever its text holds: as wide as its text asks but never wider
// than the screen, its title bar and its buttons on the screen, the text scrolled where it is taller.

#include "base/ui_language.h"

class QMessageBox;

namespace quendrel {

// Lays out the box's text anew, in place of the toolkit's one label: paragraphs wrap at the box's
// width as written (box_text.h), and each line of a list ("• " first: the names of files) stays one
// line, elided in the middle where it is too long, its whole text as its tooltip and as its name for
// assistive technology; menus in `language`. Call it once the box has its text and buttons, before it
// is shown. It finds the toolkit's parts of the box by the names Qt gives them (qt_names.h): where it
// does not rely on them, or one is missing (which it says on stderr), the box keeps the toolkit's
// layout, and it returns false.
bool fit_box_to_screen(QMessageBox& box, UiLanguage language);

}  // namespace quendrel
