#pragma once
// Whether an X server answers on DISPLAY. Apart from the rest of the display check since it needs
// Xlib, which a command-line run does not load unless it shows a box.

#include "base/ui_language.h"

namespace quendrel {

// Asks the display library, loading it, unless DISPLAY names no server at all. Why it cannot be
// loaded goes to stderr, in `language`.
bool x11_display_reachable(UiLanguage language);

// Xlib's own answer: in the display library only.
bool x11_server_answers();

}  // namespace quendrel
