/*
 * Starts a private D-Bus session daemon, reads its address, then starts the AT-SPI bus launcher on
 * it and polls until org.a11y.Bus answers; only then are the user session's variables pointed at
 * that bus, and an empty address is what marks failure. Controls are found by running a Python
 * helper whose six output fields become a Control, and clicked with xdotool at the box's centre.
 */
#include "accessible_controls.h"

#include <QProcessEnvironment>

namespace quendrel::testing {

namespace {

// Terminates first, kills after three seconds, then waits again so the process has ended before
// its QProcess is destroyed.
void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) process.kill();
    process.waitForFinished();
}

}  // namespace

AccessibleDesktop::AccessibleDesktop(const Desktop& desktop, UserSession& user) : desktop_(desktop), user_(user) {
    // --print-address=1 writes the bus address as a line on standard output, which the next steps
    // wait for and read.
    bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!bus_.waitForStarted()) return;
    if (!wait_until([&] { return bus_.canReadLine(); }, std::chrono::seconds(10))) return;
    const QString address = QString::fromUtf8(bus_.readLine()).trimmed();
    // The accessibility bus runs before the program starts, so that the program finds it at once
    // instead of waiting for it to be started on demand.
    bus_address_ = address;
    // The launcher gets the new address so that it registers on this private bus.
    launcher_.setProcessEnvironment(bus_environment());
    launcher_.start("/usr/libexec/at-spi-bus-launcher", {"--launch-immediately"});
    if (!launcher_.waitForStarted() ||
        !wait_until([&] { return accessibility_bus_answers(); }, std::chrono::seconds(20))) {
        // With the address cleared, ready() is false and the session variables below stay unset.
        bus_address_.clear();
        return;
    }
    user.set_variable("DBUS_SESSION_BUS_ADDRESS", bus_address_);
    user.set_variable("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

// The launcher is stopped before the bus it depends on.
AccessibleDesktop::~AccessibleDesktop() {
    stop(launcher_);
    stop(bus_);
}

// The accessibility bus keeps its socket in the runtime folder (or the home's cache), named after the
// display: the session's own folders keep tests that run at the same time off each other's bus.
QProcessEnvironment AccessibleDesktop::bus_environment() const {
    QProcessEnvironment environment = user_.environment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_address_);
    return environment;
}

bool AccessibleDesktop::accessibility_bus_answers() const {
    QProcess call;
    call.setProcessEnvironment(bus_environment());
    call.start("dbus-send", {"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                             "org.a11y.Bus.GetAddress"});
    // A timeout, a crash or a nonzero exit all count as no answer, so wait_until keeps polling.
    return call.waitForFinished(10000) && call.exitStatus() == QProcess::NormalExit && call.exitCode() == 0;
}

std::optional<Control> AccessibleDesktop::find(const QString& role, const QString& name) const {
    QProcess helper;
    helper.setProcessEnvironment(bus_environment());
    helper.start("/usr/bin/python3", {QString::fromUtf8(QUENDREL_FIND_CONTROL), "quendrel", role, name});
    // A hung helper is killed after 30 seconds and counts as not found.
    if (!helper.waitForFinished(30000)) {
        helper.kill();
        helper.waitForFinished();
        return std::nullopt;
    }
    if (helper.exitCode() != 0) return std::nullopt;
    // Expected output looks like "10 20 80 24 checked focused": x, y, width, height and two state
    // words; any other field count means no match.
    const QStringList fields = QString::fromUtf8(helper.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    if (fields.size() != 6) return std::nullopt;
    Control control;
    control.box = QRect(fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt());
    control.checked = fields[4] == "checked";
    // Trimmed because the last field can carry the output's trailing newline.
    control.focused = fields[5].trimmed() == "focused";
    return control;
}

std::optional<Control> AccessibleDesktop::wait_for(const QString& role, const QString& name) const {
    std::optional<Control> found;
    // Keeps the result of the last find, so it stays nullopt if nothing matched within 60 seconds.
    wait_until([&] { return (found = find(role, name)).has_value(); }, std::chrono::seconds(60));
    return found;
}

bool AccessibleDesktop::click(const Control& control) const {
    const QPoint centre = control.box.center();
    // --sync waits for the pointer to arrive before clicking button 1; a box at (10,20) of size
    // 80×24 has right 89 and bottom 43, so its centre is (49,31).
    return desktop_.x_tool("xdotool", {"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y()),
                                       "click", "1"})
               .exit_code == 0;
}

}  // namespace quendrel::testing
