#include "accessible_controls.h"

#include <QProcessEnvironment>

namespace quendrel::testing {

AccessibleDesktop::AccessibleDesktop(const Desktop& desktop, UserSession& user) : desktop_(desktop) {
    bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!bus_.waitForStarted()) return;
    if (!wait_until([&] { return bus_.canReadLine(); }, std::chrono::seconds(10))) return;
    bus_address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    user.set_variable("DBUS_SESSION_BUS_ADDRESS", bus_address_);
    user.set_variable("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

AccessibleDesktop::~AccessibleDesktop() {
    bus_.terminate();
    if (!bus_.waitForFinished(3000)) bus_.kill();
    bus_.waitForFinished();
}

std::optional<Control> AccessibleDesktop::find(const QString& role, const QString& name) const {
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", desktop_.display());
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_address_);
    helper.setProcessEnvironment(environment);
    helper.start("/usr/bin/python3", {QString::fromUtf8(QUENDREL_FIND_CONTROL), "quendrel", role, name});
    if (!helper.waitForFinished(15000) || helper.exitCode() != 0) return std::nullopt;
    const QStringList fields = QString::fromUtf8(helper.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    if (fields.size() != 6) return std::nullopt;
    Control control;
    control.box = QRect(fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt());
    control.checked = fields[4] == "checked";
    control.focused = fields[5].trimmed() == "focused";
    return control;
}

std::optional<Control> AccessibleDesktop::wait_for(const QString& role, const QString& name) const {
    std::optional<Control> found;
    wait_until([&] { return (found = find(role, name)).has_value(); }, std::chrono::seconds(30));
    return found;
}

bool AccessibleDesktop::click(const Control& control) const {
    const QPoint centre = control.box.center();
    return desktop_.x_tool("xdotool", {"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y()),
                                       "click", "1"})
               .exit_code == 0;
}

}  // namespace quendrel::testing
