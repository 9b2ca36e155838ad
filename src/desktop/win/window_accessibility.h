#pragma once
// What the settings window tells assistive technology beyond what Qt Quick 6.4 reports by itself:
// a control that is not enabled says so, a dialog says it is modal and hides everything behind it,
// what is not shown is not in the tree at all, a button offers a press only where pressing it does
// something, a text field can be edited, and a change of what is selected is announced. Assistive
// technology acts only where the pointer and the keyboard could: never on a control that is hidden or
// behind an open dialog, and on nothing while a message box or another modal window of the process
// stands in front of the window, which then says it is not enabled.

namespace quendrel {

// Takes over the accessible interfaces of every Qt Quick window and item of the process; calling it
// again changes nothing. Call it before the window's QML is loaded.
void install_window_accessibility();

// How the program was built to do it. Qt Quick's own accessible classes are private to Qt and may
// change with any minor version: they are extended only on the Qt they were written and tested for.
// Elsewhere the window's own classes on Qt's public accessibility interface stand in for them.
enum class WindowAccessibility { extends_qt_quick, public_interface };
WindowAccessibility built_window_accessibility();

}  // namespace quendrel
