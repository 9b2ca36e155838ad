#pragma once
// Whether the session's display can be reached: an X server (xcb) or a Wayland compositor that
// answers. A DISPLAY or WAYLAND_DISPLAY that names no running server counts as no display (the
// toolkit would abort on it), and so does any other platform chosen with QT_QPA_PLATFORM.

#include <functional>
#include <optional>
#include <string>

#include "base/ui_language.h"

namespace quendrel {

// Whether the X server DISPLAY names answers: Xlib's own answer, which only the display library has.
// Asked only when DISPLAY names one, so that a run without it loads nothing for asking.
using X11ServerCheck = std::function<bool()>;

// Nothing when the toolkit can start on the desktop someone sits at; otherwise why not, worded for the
// user in `language`, to follow a colon. Offscreen, minimal, vnc, linuxfb, eglfs and the like count as
// no display: nobody could answer a box there, and some abort without their device.
std::optional<std::string> display_unreachable_reason(UiLanguage language, const X11ServerCheck& x11_server_answers);

}  // namespace quendrel
