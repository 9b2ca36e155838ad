// The display services of the program users run, taken from its display library. Boxes come from
// the library once it is loaded (its toolkit can only run then); before that they go to stderr, as
// boxes without a toolkit always do.

#include <cstdlib>
#include <iostream>

#include "base/language_flag.h"
#include "platform/display_library.h"
#include "platform/linux/x11_display.h"
#include "platform/message_boxes.h"

namespace quendrel {
namespace {

class LoadedMessageBoxes : public MessageBoxes {
public:
    BoxAnswer show(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) override {
        if (const DisplayLibrary* library = loaded_display_library()) {
            return library->message_boxes().show(parent, level, buttons, text);
        }
        std::cerr << "Quendrel (" << box_level_text(level) << "): " << text << std::endl;
        return closed_answer(buttons);
    }
};

}  // namespace

// No X server is named: nothing to load for asking.
bool x11_display_reachable() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return false;
    const auto library = display_library();
    if (!library) {
        std::cerr << library.error() << std::endl;
        return false;
    }
    return library.value()->x11_display_reachable();
}

MessageBoxes& system_message_boxes() {
    static LoadedMessageBoxes boxes;
    return boxes;
}

}  // namespace quendrel
