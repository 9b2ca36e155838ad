#pragma once
// Whether the session's display can be reached: an X server (xcb) or a Wayland compositor that
// answers. A DISPLAY or WAYLAND_DISPLAY that names no running server counts as no display (the
// toolkit would abort on it), and so does any other platform chosen with QT_QPA_PLATFORM.

#include <optional>
#include <string>

#include "base/ui_language.h"

namespace quendrel {

// Nothing when the toolkit can start on the desktop someone sits at; otherwise why not, worded for the
// user in `language`, to follow a colon. Offscreen, minimal, vnc, linuxfb, eglfs and the like count as
// no display: nobody could answer a box there, and some abort without their device.
std::optional<std::string> display_unreachable_reason(UiLanguage language);

}  // namespace quendrel
