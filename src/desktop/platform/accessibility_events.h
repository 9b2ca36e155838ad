#pragma once
// Events for assistive technology that the toolkit's own bridge does not send.

class QAccessibleInterface;

namespace quendrel {

// Tells assistive technology that `element` has become selected or unselected, as a screen reader
// needs to hear when a choice changes (a tab, a list row, a segment). Nothing happens while no
// assistive technology is connected.
void announce_selection(QAccessibleInterface& element, bool selected);

}  // namespace quendrel
