#pragma once
// Events for assistive technology that the toolkit's own bridge does not send.

class QAccessibleInterface;

namespace quendrel {

// Tells assistive technology that `element` has become selected or unselected, as a screen reader
// needs to hear when a choice changes (a tab, a list row, a segment). Nothing happens while no
// assistive technology is connected. The event goes out from the connection of Qt's AT-SPI bridge,
// found by its names; where those are not relied on (platform/linux/qt_names.h), nothing is sent
// beyond Qt Quick's own event for the change, which the bridge passes on or not.
void announce_selection(QAccessibleInterface& element, bool selected);

}  // namespace quendrel
