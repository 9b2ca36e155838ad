// The display services of the program users run, taken from its display library.

#include <cstdlib>

#include "base/output_line.h"
#include "platform/display_library.h"
#include "platform/linux/x11_display.h"
#include "platform/loaded_message_boxes.h"

namespace quendrel {

BoxAnswer LoadedMessageBoxes::show(const BoxParent& parent, BoxLevel level, BoxButtons buttons,
                                   const std::string& text) {
    if (const DisplayLibrary* library = loaded_display_library()) {
        return library->show_box(core_.language(), parent, level, buttons, text);
    }
    return box_on_stderr(core_.language(), level, buttons, text);
}

// No X server is named: nothing to load for asking.
bool x11_display_reachable(UiLanguage language) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return false;
    const auto library = display_library(language);
    if (!library) {
        write_line(stderr, library.error());
        return false;
    }
    return library.value()->x11_display_reachable();
}

}  // namespace quendrel
