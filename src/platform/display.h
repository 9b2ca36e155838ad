#pragma once
// Whether the session's display can be reached. A DISPLAY or WAYLAND_DISPLAY that names no running
// server counts as no display: the toolkit would abort on it.

#include <optional>
#include <string>

#include "base/ui_language.h"

namespace quendrel {

// Nothing when the toolkit can start on a screen someone sees; otherwise why not, worded for the user
// in `language`, to follow a colon. A platform that draws nowhere visible (offscreen,
// minimal) counts as no display: nobody could answer a box there.
std::optional<std::string> display_unreachable_reason(UiLanguage language);

}  // namespace quendrel
