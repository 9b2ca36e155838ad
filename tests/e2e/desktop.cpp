#include "desktop.h"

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

void ensure_core_application() {
    static int argc = 1;
    static char name[] = "e2e";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)application;
}

QString program_path() { return QString::fromUtf8(QUENDREL_PROGRAM); }

namespace {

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

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished();
    }
}

}  // namespace

Desktop::Desktop() {
    ensure_core_application();
    // -displayfd: the server picks a free display and writes its number, so parallel tests never meet.
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (!server_.waitForStarted()) return;
    if (!wait_until([&] { return server_.canReadLine(); }, std::chrono::seconds(20))) return;
    display_ = ":" + QString::fromUtf8(server_.readLine()).trimmed();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    tray_host_.setProcessEnvironment(environment);
    tray_host_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32"});
    if (!tray_host_.waitForStarted()) return;
    ready_ = wait_until([&] { return x_tool("xdotool", {"search", "--name", "^panel$"}).exit_code == 0; });
}

Desktop::~Desktop() {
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

UserSession::UserSession(const Desktop* desktop) : root_(temp_.path()), desktop_(desktop) {
    for (const char* folder : {"home/.config", "home/.local/share", "home/.local/state", "home/.cache", "runtime",
                               "files"}) {
        std::filesystem::create_directories(root_ / folder);
    }
    std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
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
    set("XDG_RUNTIME_DIR", root_ / "runtime");
    set("QUENDREL_TRAY_DUMP", tray_dump());
    // Boxes answer OK and write to stderr instead of waiting for someone to click.
    environment.insert("QUENDREL_BOX_ANSWER", "ok");
    environment.insert("LANGUAGE", "en");
    environment.insert("LANG", "C.UTF-8");
    // No session bus: the tray icon goes to the XEmbed tray host of this display.
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    if (desktop_) {
        environment.insert("DISPLAY", desktop_->display());
    } else {
        environment.remove("DISPLAY");
    }
    for (const QString& name : extra_.keys()) environment.insert(name, extra_.value(name));
    return environment;
}

Finished UserSession::run(const QStringList& arguments, std::chrono::milliseconds limit) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program_path(), arguments);
    return finish(process, limit);
}

QProcess& UserSession::start_tray_instance() {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->start(program_path(), {});
    process->waitForStarted();
    instances_.push_back(std::move(process));
    return *instances_.back();
}

bool UserSession::tray_shows(const std::string& text) const {
    return read_text(tray_dump()).find(text) != std::string::npos;
}

}  // namespace quendrel::testing
