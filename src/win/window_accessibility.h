#pragma once
// What the settings window tells assistive technology beyond what Qt Quick 6.4 reports by itself:
// a control that is not enabled says so, a dialog says it is modal and hides everything behind it,
// what is not shown is not in the tree at all, and a button offers a press only where pressing it
// does something.

namespace quendrel {

// Takes over the accessible interfaces of every Qt Quick window and item of the process; calling it
// again changes nothing. Call it before the window's QML is loaded.
void install_window_accessibility();

}  // namespace quendrel
