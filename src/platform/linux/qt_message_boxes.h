#pragma once
// The toolkit's boxes: in the display library only. The program's boxes reach them through
// system_message_boxes() (platform/message_boxes.h) once the library is loaded.

#include "platform/message_boxes.h"

namespace quendrel {

// Without a QApplication the text goes to stderr and the box counts as closed.
MessageBoxes& qt_message_boxes();

}  // namespace quendrel
