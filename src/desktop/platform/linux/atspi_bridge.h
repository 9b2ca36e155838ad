#pragma once
// Where Qt 6.4's AT-SPI bridge serves the program's accessible elements: an event or an answer about an
// element must come from that connection and name the element by that path, or assistive technology
// does not find it. These are Qt's own names, relied on only as qt_names.h says.

namespace quendrel::atspi_bridge {

// The name of the bridge's connection to the accessibility bus.
inline constexpr const char* connection = "a11y";
// The path below which each element is served, by its QAccessible id ("root" for the application).
inline constexpr const char* elements_path = "/org/a11y/atspi/accessible";

}  // namespace quendrel::atspi_bridge
