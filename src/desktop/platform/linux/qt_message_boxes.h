#pragma once
// The toolkit's boxes: in the display library only. The program reaches them through
// LoadedMessageBoxes (platform/loaded_message_boxes.h) once the library is loaded.

#include <string>

#include "platform/message_boxes.h"

namespace quendrel {

// One box, its buttons in `language`. Without a QApplication the text goes to stderr and the box
// counts as closed.
BoxAnswer show_qt_message_box(UiLanguage language, const BoxParent& parent, BoxLevel level, BoxButtons buttons,
                              const std::string& text);

}  // namespace quendrel
