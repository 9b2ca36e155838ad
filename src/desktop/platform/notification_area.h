#pragma once
// The session's notification area: a tray host holding the X display's tray selection
// (_NET_SYSTEM_TRAY_S<screen>), or a StatusNotifierItem host registered with the
// StatusNotifierWatcher on the session bus.

#include <chrono>

namespace quendrel {

// Whether the notification area is a StatusNotifierItem host (which Qt then uses).
bool status_notifier_host_registered();

// Keeps the event loop running until a notification area is present or `limit` has passed; true
// when one is present. Needs a QGuiApplication.
bool wait_for_notification_area(std::chrono::milliseconds limit);

}  // namespace quendrel
