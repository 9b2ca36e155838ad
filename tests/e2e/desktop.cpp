#include "desktop.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <thread>

namespace quendrel::testing {

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool switch_cleared(const std::filesystem::path& data_folder) {
    const int lock = ::open((data_folder / "switch.lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (lock < 0) return errno == ENOENT;
    const bool free = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    ::close(lock);
    return free;
}

void ensure_core_application() {
    static int argc = 1;
    static char name[] = "e2e";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
}

QString program_path() { return QString::fromUtf8(QUENDREL_PROGRAM); }

Finished finish(QProcess& process, std::chrono::milliseconds limit) {
    Finished result;
    result.timed_out = !process.waitForFinished(static_cast<int>(limit.count()));
    if (result.timed_out) {
        process.kill();
        process.waitForFinished();
    }
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

namespace {

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished();
    }
}

}  // namespace

Desktop::Desktop(bool with_tray_host, const QString& screen) : screen_(screen) {
    ensure_core_application();
    // Under heavy load the tray host now and then cannot reach a server that has just said it is
    // ready; a fresh pair started again is what a test needs, not a failure of the program.
    for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
        ready_ = start(with_tray_host);
        if (ready_) break;
        std::cerr << "desktop " << display_.toStdString() << ": the tray host "
                  << (tray_host_.state() == QProcess::Running ? "runs without a panel window" : "ended") << "; "
                  << tray_host_.readAllStandardError().toStdString() << std::endl;
        stop(tray_host_);
        stop(server_);
    }
}

bool Desktop::start(bool with_tray_host) {
    // -displayfd: the server picks a free display and writes its number, so parallel tests never meet.
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", screen_ + "x24", "-nolisten", "tcp"});
    if (!server_.waitForStarted()) return false;
    if (!wait_until([&] { return server_.canReadLine(); }, std::chrono::seconds(20))) return false;
    display_ = ":" + QString::fromUtf8(server_.readLine()).trimmed();
    return !with_tray_host || start_tray_host();
}

bool Desktop::start_tray_host() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    tray_host_.setProcessEnvironment(environment);
    tray_host_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32"});
    if (!tray_host_.waitForStarted()) return false;
    return wait_until([&] { return x_tool("xdotool", {"search", "--name", "^panel$"}).exit_code == 0; });
}

bool Desktop::start_window_manager() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    window_manager_.setProcessEnvironment(environment);
    window_manager_.start("openbox", {});
    if (!window_manager_.waitForStarted()) return false;
    // A window manager names itself on the root window once it manages the screen.
    return wait_until([&] {
        return x_tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") != std::string::npos;
    });
}

Desktop::~Desktop() {
    stop(window_manager_);
    stop(tray_host_);
    stop(server_);
}

Finished Desktop::x_tool(const QString& program, const QStringList& arguments) const {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return finish(process, std::chrono::seconds(10));
}

bool Desktop::answer_box(const QString& key) const {
    // The program's boxes are the only windows titled "Quendrel" while no settings window is open.
    // The search lists windows from the bottom of the stack up: a box shown above another comes last.
    QString box;
    const bool shown = wait_until([&] {
        const Finished found = x_tool("xdotool", {"search", "--onlyvisible", "--name", "^Quendrel$"});
        const QStringList boxes = QString::fromStdString(found.out).split('\n', Qt::SkipEmptyParts);
        box = boxes.isEmpty() ? QString() : boxes.last();
        return found.exit_code == 0 && !box.isEmpty();
    });
    if (!shown) return false;
    // No window manager runs: the box gets the keyboard the way one would give it.
    return x_tool("xdotool", {"windowfocus", "--sync", box, "key", "--clearmodifiers", key}).exit_code == 0;
}

std::optional<QString> Desktop::tray_icon() const {
    const Finished found = x_tool("xdotool", {"search", "--onlyvisible", "--class", "^quendrel$"});
    // The icon is the program's one small window: the tray host gives it at most its panel's height.
    for (const QString& window : QString::fromStdString(found.out).split('\n', Qt::SkipEmptyParts)) {
        const std::optional<QSize> size = window_size(window);
        if (size && size->width() > 0 && size->width() <= 64) return window;
    }
    return std::nullopt;
}

int Desktop::visible_program_windows() const {
    const Finished found = x_tool("xdotool", {"search", "--onlyvisible", "--class", "^quendrel$"});
    return static_cast<int>(QString::fromStdString(found.out).split('\n', Qt::SkipEmptyParts).size());
}

std::optional<QSize> Desktop::window_size(const QString& window) const {
    const Finished geometry = x_tool("xdotool", {"getwindowgeometry", "--shell", window});
    if (geometry.exit_code != 0) return std::nullopt;
    const QString shell = QString::fromStdString(geometry.out);
    return QSize(shell.section("WIDTH=", 1).section('\n', 0, 0).toInt(),
                 shell.section("HEIGHT=", 1).section('\n', 0, 0).toInt());
}

// A press near the last one on the icon, within the toolkit's double-click time, is taken as the
// second click of a double click, and a right one then opens no menu. Each click goes to the corner
// of the icon the last one did not: too far apart to count as one place.
bool Desktop::click_tray_icon(const QString& icon, const QStringList& click) const {
    const std::optional<QSize> size = window_size(icon);
    if (!size) return false;
    const bool far = next_click_far_;
    next_click_far_ = !far;
    const int x = far ? size->width() - 4 : 4;
    const int y = far ? size->height() - 4 : 4;
    const QStringList move{"mousemove", "--window", icon, QString::number(x), QString::number(y)};
    return x_tool("xdotool", move + click).exit_code == 0;
}

bool Desktop::open_tray_menu() const {
    std::optional<QString> icon;
    if (!wait_until([&] { return (icon = tray_icon()).has_value(); })) return false;
    const int before = visible_program_windows();
    if (!click_tray_icon(*icon, {"click", "3"})) return false;
    return wait_until([&] { return visible_program_windows() > before; });
}

bool Desktop::double_click_tray_icon() const {
    std::optional<QString> icon;
    if (!wait_until([&] { return (icon = tray_icon()).has_value(); })) return false;
    return click_tray_icon(*icon, {"click", "--repeat", "2", "1"});
}

bool Desktop::choose_in_tray_menu(const QStringList& keys) const {
    return open_tray_menu() && x_tool("xdotool", QStringList{"key"} + keys).exit_code == 0;
}

bool Desktop::dismiss_tray_menu() const {
    const int open = visible_program_windows();
    if (x_tool("xdotool", {"key", "Escape"}).exit_code != 0) return false;
    return wait_until([&] { return visible_program_windows() < open; });
}

bool Desktop::hover_tray_icon() const {
    std::optional<QString> icon;
    if (!wait_until([&] { return (icon = tray_icon()).has_value(); })) return false;
    const std::optional<QSize> size = window_size(*icon);
    if (!size) return false;
    const QStringList centre{QString::number(size->width() / 2), QString::number(size->height() / 2)};
    return x_tool("xdotool", QStringList{"mousemove", "--window", *icon} + centre).exit_code == 0;
}

bool Desktop::tooltip_shown() const {
    const Finished found = x_tool("xdotool", {"search", "--onlyvisible", "--class", "^quendrel$"});
    for (const QString& window : QString::fromStdString(found.out).split('\n', Qt::SkipEmptyParts)) {
        if (x_tool("xprop", {"-id", window, "_NET_WM_WINDOW_TYPE"}).out.find("_NET_WM_WINDOW_TYPE_TOOLTIP") !=
            std::string::npos)
            return true;
    }
    return false;
}

bool Desktop::close_window(const QString& window) const {
    return x_tool("/usr/bin/python3", {QString::fromUtf8(QUENDREL_CLOSE_WINDOW), window}).exit_code == 0;
}

UserSession::UserSession(const Desktop* desktop)
    : root_(temp_.path()), desktop_(desktop), program_(program_path()) {
    for (const char* folder : {"home/.config", "home/.local/share", "home/.local/state", "home/.cache", "runtime",
                               "files"}) {
        std::filesystem::create_directories(root_ / folder);
    }
    std::filesystem::permissions(runtime_folder(), std::filesystem::perms::owner_all);
}

UserSession::~UserSession() {
    for (auto& instance : instances_) stop(*instance);
}

QProcessEnvironment UserSession::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto set = [&](const char* name, const std::filesystem::path& path) {
        environment.insert(name, QString::fromStdString(path.string()));
    };
    set("HOME", home());
    set("XDG_CONFIG_HOME", home() / ".config");
    set("XDG_DATA_HOME", home() / ".local/share");
    set("XDG_STATE_HOME", home() / ".local/state");
    set("XDG_CACHE_HOME", home() / ".cache");
    set("XDG_RUNTIME_DIR", runtime_folder());
    set("QUENDREL_TRAY_DUMP", tray_dump());
    environment.remove("QUENDREL_BOX_ANSWER");
    environment.insert("LANGUAGE", "en");
    environment.insert("LANG", "C.UTF-8");
    // No session bus: the tray icon goes to the XEmbed tray host of this display.
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // Xvfb has no graphics card: the window draws with the software scene graph, and no GL driver is
    // loaded whose unloading at exit would look like leaks to the sanitizer build.
    environment.insert("QT_QUICK_BACKEND", "software");
    if (desktop_) {
        environment.insert("DISPLAY", desktop_->display());
    } else {
        environment.remove("DISPLAY");
    }
    environment.insert(extra_);
    return environment;
}

Finished UserSession::run(const QStringList& arguments, std::chrono::milliseconds limit) const {
    return finish(*start(arguments), limit);
}

std::unique_ptr<QProcess> UserSession::start(const QStringList& arguments) const {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->start(program_, arguments);
    process->waitForStarted();
    return process;
}

QProcess& UserSession::start_tray_instance() {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->start(program_, {});
    process->waitForStarted();
    instances_.push_back(std::move(process));
    return *instances_.back();
}

bool UserSession::tray_shows(const std::string& text) const {
    return read_text(tray_dump()).find(text) != std::string::npos;
}

}  // namespace quendrel::testing
