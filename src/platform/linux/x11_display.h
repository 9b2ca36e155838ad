#pragma once
// Whether an X server answers on DISPLAY. Apart from the rest of the display check since it needs
// Xlib, which a command-line run does not load unless it shows a box.

namespace quendrel {

// Asks the display library, loading it, unless DISPLAY names no server at all.
bool x11_display_reachable();

// Xlib's own answer: in the display library only.
bool x11_server_answers();

}  // namespace quendrel
