#include "platform/notification_area.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <memory>
#include <string>

// Xlib last: its macros clash with names in Qt's headers.
#include <X11/Xlib.h>

namespace quendrel {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<Display, DisplayCloser>;

// The tray selection of the display's default screen, as XEmbed tray hosts take it.
bool tray_selection_owned(Display* display) {
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    return XGetSelectionOwner(display, selection) != None;
}

// On X11 a connection of its own for the checks, so that Qt's is left alone.
DisplayConnection x11_connection() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
    return DisplayConnection(XOpenDisplay(nullptr));
}

bool present(Display* display) {
    return (display != nullptr && tray_selection_owned(display)) || status_notifier_host_registered();
}

}  // namespace

bool status_notifier_host_registered() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered("org.kde.StatusNotifierWatcher")) return false;
    QDBusInterface watcher("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", bus);
    return watcher.property("IsStatusNotifierHostRegistered").toBool();
}

// A panel announces itself in neither place in a way every desktop shares, so both are looked at a
// few times a second.
bool wait_for_notification_area(std::chrono::milliseconds limit) {
    const DisplayConnection display = x11_connection();
    if (present(display.get())) return true;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (present(display.get())) loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    look.start(std::chrono::milliseconds(200));
    loop.exec();
    return present(display.get());
}

}  // namespace quendrel
