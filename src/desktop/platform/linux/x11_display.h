#pragma once
// Whether an X server answers on DISPLAY. Apart from the rest of the display check since it needs
// Xlib, which a command-line run does not load unless it shows a box.

namespace quendrel {

// Xlib's own answer.
bool x11_server_answers();

}  // namespace quendrel
