#pragma once
// Names Qt gives its own objects, which no release promises to keep. The platform layer leans on two
// sets of them: the connection and paths of Qt's AT-SPI bridge (atspi_bridge.h), to complete what the
// bridge tells assistive technology, and the parts of Qt's message box (box_fitting.cpp), to lay a box
// out anew. They were tested with Qt 6.4: a build for another Qt, a build that asks to do without
// them (QUENDREL_QT_INTERNAL_NAMES=OFF) and a run on another Qt take the public road instead.

namespace quendrel {

// Whether this build was made for the Qt the names were tested with, and that Qt runs now.
bool relies_on_qt_names();

}  // namespace quendrel
