// The boxes of the program users run, taken from its display library.

#include "platform/loaded_message_boxes.h"

namespace quendrel {

BoxAnswer LoadedMessageBoxes::show(const BoxParent& parent, BoxLevel level, BoxButtons buttons,
                                   const std::string& text) {
    if (const DisplayLibrary* library = display_.loaded()) {
        return library->show_box(core_.language(), parent, level, buttons, text);
    }
    return box_on_stderr(core_.language(), level, buttons, text);
}

}  // namespace quendrel
