#include "platform/linux/x11_display.h"

// Xlib last: its macros clash with names in other headers.
#include <X11/Xlib.h>

namespace quendrel {

bool x11_server_answers() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XCloseDisplay(display);
    return true;
}

}  // namespace quendrel
