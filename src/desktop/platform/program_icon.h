#pragma once
// The program's icon (the window and the tray).

class QIcon;

namespace quendrel {

// The built-in icon in all its sizes; a plain 16 x 16 square of #0067C0 when it cannot be loaded.
QIcon program_icon();

}  // namespace quendrel
