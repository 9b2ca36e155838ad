/*
 * Starts a private session bus for each test, makes it launch the accessibility bus with this
 * session's display and runtime folder, and then starts the program on that bus. Controls are
 * found and acted on by Python helper scripts that get the bus address in their environment; the
 * driver reads their standard output as its answer. Pointer and keyboard input goes through
 * xdotool on the desktop. Build the driver, check ready(), then call start_program(); the
 * destructor ends the program before the bus.
 */
#include "window_driver.h"

namespace quendrel::testing {

// dbus-daemon with --print-address=1 writes its address as the first line of its output; the
// constructor waits up to 10 s for it. On any failure the address stays or becomes empty, so
// ready() is false.
WindowDriver::WindowDriver(const Desktop& desktop, const UserSession& user) : desktop_(desktop), user_(user) {
    bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!bus_.waitForStarted()) return;
    if (!wait_until([&] { return bus_.canReadLine(); }, std::chrono::seconds(10))) return;
    bus_address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    // The accessibility bus keeps its socket in the runtime folder, named after the display; services
    // the session bus starts see only its activation environment, so give them this session's.
    const QProcessEnvironment session = user_.environment();
    // A dbus-send dict given as key,value pairs: for display ":99" and runtime folder
    // "/run/user/1000" this is "dict:string:string:DISPLAY,:99,XDG_RUNTIME_DIR,/run/user/1000".
    const QString activation = "dict:string:string:DISPLAY," + desktop_.display() + ",XDG_RUNTIME_DIR," +
                               session.value("XDG_RUNTIME_DIR");
    // The program looks for the accessibility bus only when it starts (or when the bus appears),
    // so have the session bus start it now.
    if (!bus_call({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                   "org.freedesktop.DBus.UpdateActivationEnvironment", activation}) ||
        !bus_call({"--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"})) {
        // With no address, ready() is false, so a test stops before it starts the program without
        // an accessibility bus.
        bus_address_.clear();
    }
}

// With --print-reply, dbus-send waits for the reply, so an error reply counts as failure. True
// only if the call finished within 10 s with exit code 0.
bool WindowDriver::bus_call(const QStringList& arguments) const {
    QProcess call;
    QProcessEnvironment environment = user_.environment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_address_);
    call.setProcessEnvironment(environment);
    call.start("dbus-send", QStringList{"--session", "--print-reply"} + arguments);
    return call.waitForFinished(10000) && call.exitStatus() == QProcess::NormalExit && call.exitCode() == 0;
}

// The program ends before the bus so it never runs without its bus. Each process gets terminate,
// then kill after 5 s, and a last wait to reap it.
WindowDriver::~WindowDriver() {
    for (QProcess* process : {&program_, &bus_}) {
        if (process->state() == QProcess::NotRunning) continue;
        process->terminate();
        if (!process->waitForFinished(5000)) process->kill();
        process->waitForFinished();
    }
}

// QT_LINUX_ACCESSIBILITY_ALWAYS_ON makes Qt publish its accessibility tree without waiting for an
// assistive technology to ask. The process is returned so the caller can watch it or end it.
QProcess& WindowDriver::start_program() {
    QProcessEnvironment environment = user_.environment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_address_);
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    program_.setProcessEnvironment(environment);
    program_.start(program_path(), {});
    program_.waitForStarted();
    return program_;
}

QProcessEnvironment WindowDriver::bus_environment() const {
    QProcessEnvironment environment = user_.environment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_address_);
    // The helpers share a module; its compiled form stays out of the source folder.
    environment.insert("PYTHONDONTWRITEBYTECODE", "1");
    return environment;
}

// A helper still running after 15 s is killed and reaped. A crash or a nonzero exit gives nothing,
// as does a timeout; otherwise the result is its whole standard output.
std::optional<QString> WindowDriver::run_bus_script(const char* script, const QStringList& arguments) const {
    QProcess helper;
    helper.setProcessEnvironment(bus_environment());
    helper.start("/usr/bin/python3", QStringList{QString::fromUtf8(script)} + arguments);
    if (!helper.waitForFinished(15000)) {
        helper.kill();
        helper.waitForFinished();
        return std::nullopt;
    }
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(helper.readAllStandardOutput());
}

// The helper prints "x y width height checked-state focus-state". For example, "10 20 80 24
// checked unfocused" gives an 80×24 box at (10,20), checked, without focus. Any other field count,
// including empty output, gives nothing.
std::optional<Control> WindowDriver::find(const QString& role, const QString& name, int n) const {
    const auto found = run_bus_script(QUENDREL_FIND_CONTROL, {"quendrel", role, name, QString::number(n)});
    if (!found) return std::nullopt;
    const QStringList fields = found->trimmed().split(' ', Qt::SkipEmptyParts);
    if (fields.size() != 6) return std::nullopt;
    return Control{QRect(fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt()),
                   fields[4] == "checked", fields[5] == "focused"};
}

// The helper is retried until it prints "done" or 30 s pass, which covers a control that is not
// shown yet.
bool WindowDriver::act(const QString& role, const QString& name, const QString& action) const {
    return wait_until([&] {
        const auto done = run_bus_script(QUENDREL_ACT_ON_CONTROL, {"quendrel", role, name, "action", action});
        return done && done->trimmed() == "done";
    }, std::chrono::seconds(30));
}

bool WindowDriver::set_text(const QString& role, const QString& name, const QString& text) const {
    return wait_until([&] {
        const auto done = run_bus_script(QUENDREL_ACT_ON_CONTROL, {"quendrel", role, name, "text", text});
        return done && done->trimmed() == "done";
    }, std::chrono::seconds(30));
}

std::unique_ptr<QProcess> WindowDriver::start_bus_script(const char* script, const QStringList& arguments) const {
    auto helper = std::make_unique<QProcess>();
    helper->setProcessEnvironment(bus_environment());
    helper->start("/usr/bin/python3", QStringList{QString::fromUtf8(script)} + arguments);
    helper->waitForStarted();
    return helper;
}

// Blank lines are dropped, so each entry is one element.
std::optional<QStringList> WindowDriver::accessible_tree(bool details) const {
    const auto tree = run_bus_script(QUENDREL_ACCESSIBLE_TREE, details ? QStringList{"--details", "quendrel"}
                                                                       : QStringList{"quendrel"});
    if (!tree) return std::nullopt;
    return tree->split('\n', Qt::SkipEmptyParts);
}

std::optional<QString> WindowDriver::focused_text() const {
    return run_bus_script(QUENDREL_FOCUSED_TEXT, {"quendrel"});
}

// Keeps the last result of find; after 30 s without a match it is still empty.
std::optional<Control> WindowDriver::wait_for(const QString& role, const QString& name, int n) const {
    std::optional<Control> found;
    wait_until([&] { return (found = find(role, name, n)).has_value(); }, std::chrono::seconds(30));
    return found;
}

bool WindowDriver::click(const QString& role, const QString& name, int n) const {
    const std::optional<Control> control = wait_for(role, name, n);
    return control && click(*control);
}

// With --sync, xdotool waits until the pointer has arrived before it clicks, so the click lands on
// the control's centre.
bool WindowDriver::click(const Control& control) const {
    const QPoint centre = control.box.center();
    return desktop_.x_tool("xdotool", {"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y()),
                                       "click", "1"})
               .exit_code == 0;
}

bool WindowDriver::type(const QString& text) const {
    return desktop_.x_tool("xdotool", {"type", "--delay", "20", text}).exit_code == 0;
}

bool WindowDriver::key(const QString& keys) const { return desktop_.x_tool("xdotool", {"key", keys}).exit_code == 0; }

// The ^ and $ anchors make the title match whole. xdotool search exits nonzero when no window
// matches; the first line holds the first window id it found.
std::optional<QString> WindowDriver::shown_window(const QString& title) const {
    const Finished found = desktop_.x_tool("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
    if (found.exit_code != 0) return std::nullopt;
    return QString::fromStdString(found.out).split('\n').first();
}

bool WindowDriver::wait_for_window(const QString& title) const {
    return wait_until([&] { return shown_window(title).has_value(); });
}

bool WindowDriver::close_window(const QString& title) const {
    const std::optional<QString> window = shown_window(title);
    // True only after the window has been asked to close and has then left the screen.
    return window && desktop_.close_window(*window) && wait_until([&] { return !shown_window(title).has_value(); });
}

// Typed keys can arrive changed (a shift lost on the way turns a capital into a small letter), so the
// field is read back, as a user would look at it, and typed anew while it shows something else.
bool WindowDriver::type_into_focused_field(const QString& text) const {
    // Ctrl+A selects what the field holds, so the typed text replaces it. Each of the three
    // attempts waits 5 s for the field to read back the text.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!key("ctrl+a") || !type(text)) return false;
        if (wait_until([&] { return focused_text() == text; }, std::chrono::seconds(5))) return true;
    }
    return false;
}

bool WindowDriver::answer_file_dialog(const QString& title, const QString& path) const {
    std::optional<QString> window;
    if (!wait_until([&] { return (window = shown_window(title)).has_value(); })) return false;
    // A dialog shows before it has the keyboard; keys typed earlier would reach the window below.
    if (desktop_.x_tool("xdotool", {"windowfocus", "--sync", *window}).exit_code != 0 ||
        !type_into_focused_field(path)) {
        return false;
    }
    // Return is tried up to three times, each time waiting 5 s for the dialog to go away.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!key("Return")) return false;
        if (wait_until([&] { return !shown_window(title).has_value(); }, std::chrono::seconds(5))) return true;
    }
    return false;
}

}  // namespace quendrel::testing
