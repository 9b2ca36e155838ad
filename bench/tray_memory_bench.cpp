// The resident memory of the tray instance of the program users run, under Xvfb with a tray host:
// idle after start-up, and idle again after the user opened and closed the settings window five times
// (by starting the program again, and with the window's close button). Reads VmRSS from /proc.
// Needs Xvfb, trayer, xdotool and python3.

#include <QFile>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tray_windows.h"

namespace quendrel::testing {
namespace {

constexpr int window_rounds = 5;

double status_mib(qint64 pid, const char* field) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// Lets the instance finish what start-up or a close left to do.
double settled_rss_mib(qint64 pid) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return status_mib(pid, "VmRSS:");
}

int run() {
    Desktop desktop;
    if (!desktop.ready()) {
        std::fprintf(stderr, "no desktop: Xvfb and trayer are needed\n");
        return 1;
    }
    UserSession user(&desktop);
    user.set_variable("QT_QUICK_BACKEND", "");  // the scene graph the program chooses itself
    write_text(user.file("app.conf"), "live");
    write_text(user.file("other.conf"), "other");
    write_text(user.data_folder() / "config.json",
               R"({"version": 2, "next_id": 5, "programs": [{"id": 1, "name": "Bench", "targets": [{"id": 2,
  "path": ")" + user.file("app.conf").string() + R"(", "kind": "file"}], "sets": [{"id": 3, "name": "Default"},
  {"id": 4, "name": "Other", "files": [{"target": 2, "path": ")" + user.file("other.conf").string() + R"("}]}]}]})");
    const auto tray = user.start({});
    if (!wait_until([&] { return icon_in_tray(desktop); })) {
        std::fprintf(stderr, "the tray icon did not show\n");
        return 1;
    }
    const double idle = settled_rss_mib(tray->processId());
    for (int round = 0; round < window_rounds; ++round) {
        user.run({});  // a second start asks the first to show its window
        if (!wait_until([&] { return !visible_window(desktop).empty(); })) {
            std::fprintf(stderr, "the window did not open\n");
            return 1;
        }
        desktop.close_window(QString::fromStdString(visible_window(desktop)));
        if (!wait_until([&] { return visible_window(desktop).empty(); })) {
            std::fprintf(stderr, "the window stayed open\n");
            return 1;
        }
    }
    const double after = settled_rss_mib(tray->processId());
    const double peak = status_mib(tray->processId(), "VmHWM:");
    std::printf("%-52s %7.1f MiB (goal <= 40)\n", "tray RSS, idle", idle);
    std::printf("%-52s %7.1f MiB (goal <= 60)\n", "tray RSS, window opened and closed 5 times", after);
    std::printf("%-52s %7.1f MiB\n", "tray peak RSS (window open)", peak);
    desktop.choose_in_tray_menu({"Up", "Return"});  // Quit
    finish(*tray);
    return 0;
}

}  // namespace
}  // namespace quendrel::testing

int main() { return quendrel::testing::run(); }
