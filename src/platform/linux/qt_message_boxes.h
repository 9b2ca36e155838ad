#pragma once
// The toolkit's boxes: in the display library only. The program reaches them through
// LoadedMessageBoxes (platform/loaded_message_boxes.h) once the library is loaded.

#include <string>

#include "platform/message_boxes.h"

namespace quendrel {

// Without a QApplication the text goes to stderr and the box counts as closed.
class QtMessageBoxes final : public MessageBoxes {
public:
    BoxAnswer show(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) override;
    bool need_display() const override { return true; }
};

}  // namespace quendrel
