// The shell's speed and footprint, side by side with plain tools:
// - `quendrel --activate` of a set of ten small files against `cp` of the same files (whole processes);
// - the time from starting the tray application to its icon sitting in the tray host;
// - the resident memory of the idle tray instance before its window was ever opened, and after the
//   window was opened and closed.
// Needs Xvfb, trayer, xdotool and python3 (to close the window as a window manager would).

#include <benchmark/benchmark.h>

#include <QFile>
#include <thread>

#include "e2e/desktop.h"

namespace quendrel::testing {
namespace {

constexpr int file_count = 10;

std::filesystem::path live_file(const UserSession& user, int i) { return user.file("live" + std::to_string(i) + ".conf"); }
std::filesystem::path version_file(const UserSession& user, int i) {
    return user.file("set" + std::to_string(i) + ".conf");
}

// One program "Bench" with ten file targets; its set "Other" gives each a version of its own.
void write_bench_config(const UserSession& user) {
    std::string targets, alternatives;
    for (int i = 0; i < file_count; ++i) {
        write_text(live_file(user, i), std::string(200, static_cast<char>('a' + i)));
        write_text(version_file(user, i), std::string(300, static_cast<char>('A' + i)));
        const std::string id = std::to_string(10 + i);
        targets += std::string(i ? "," : "") + R"({"id": )" + id + R"(, "path": ")" + live_file(user, i).string() +
                   R"(", "kind": "file"})";
        alternatives += std::string(i ? "," : "") + R"({"target": )" + id + R"(, "path": ")" +
                        version_file(user, i).string() + R"("})";
    }
    write_text(user.data_folder() / "config.json",
               R"({"version": 2, "next_id": 30, "programs": [{"id": 1, "name": "Bench", "targets": [)" + targets +
                   R"(], "sets": [{"id": 2, "name": "Default"}, {"id": 3, "name": "Other", "files": [)" +
                   alternatives + "]}]}]}");
}

Desktop& desktop() {
    static Desktop instance;
    return instance;
}

void BM_QuendrelActivateTenFiles(benchmark::State& state) {
    UserSession user(&desktop());
    write_bench_config(user);
    bool other = true;
    for (auto _ : state) {
        const Finished run = user.run({"--activate", "Bench", other ? "Other" : "Default", "--skip-edits"});
        if (run.exit_code != 0) state.SkipWithError(run.err.c_str());
        other = !other;
    }
}
BENCHMARK(BM_QuendrelActivateTenFiles)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CpTenFiles(benchmark::State& state) {
    ensure_core_application();
    UserSession user(nullptr);
    write_bench_config(user);
    QStringList arguments;
    for (int i = 0; i < file_count; ++i) arguments << QString::fromStdString(version_file(user, i).string());
    arguments << QString::fromStdString(user.file("copies").string());
    std::filesystem::create_directories(user.file("copies"));
    for (auto _ : state) {
        QProcess cp;
        cp.start("cp", arguments);
        if (!cp.waitForFinished() || cp.exitCode() != 0) state.SkipWithError("cp failed");
    }
}
BENCHMARK(BM_CpTenFiles)->UseRealTime()->Unit(benchmark::kMillisecond);

bool icon_in_tray() {
    const Finished panel = desktop().x_tool("xdotool", {"search", "--name", "^panel$"});
    if (panel.exit_code != 0) return false;
    const QString id = QString::fromStdString(panel.out).split('\n').first();
    return desktop().x_tool("xwininfo", {"-tree", "-id", id}).out.find("(\"quendrel\" \"quendrel\")") !=
           std::string::npos;
}

void BM_StartToTrayIcon(benchmark::State& state) {
    for (auto _ : state) {
        UserSession user(&desktop());
        write_bench_config(user);
        const auto start = std::chrono::steady_clock::now();
        user.start_tray_instance();
        if (!wait_until(icon_in_tray)) state.SkipWithError("no tray icon");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_StartToTrayIcon)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

double resident_kib(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

// Lets the instance settle after start-up or after the window closed.
double settled_resident_kib(qint64 pid) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return resident_kib(pid);
}

std::string visible_window() {
    const Finished found = desktop().x_tool("xdotool", {"search", "--onlyvisible", "--name", "^Quendrel$"});
    return found.exit_code == 0 ? found.out.substr(0, found.out.find('\n')) : std::string();
}

void BM_IdleTrayMemory(benchmark::State& state) {
    for (auto _ : state) {
        UserSession user(&desktop());
        write_bench_config(user);
        const qint64 pid = user.start_tray_instance().processId();
        if (!wait_until(icon_in_tray)) state.SkipWithError("no tray icon");
        state.counters["rss_before_window_KiB"] = settled_resident_kib(pid);
        user.run({});  // a second start asks the first to show its window
        if (!wait_until([] { return !visible_window().empty(); })) state.SkipWithError("no window");
        desktop().close_window(QString::fromStdString(visible_window()));
        if (!wait_until([] { return visible_window().empty(); })) state.SkipWithError("window stayed open");
        state.counters["rss_after_window_KiB"] = settled_resident_kib(pid);
    }
}
BENCHMARK(BM_IdleTrayMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quendrel::testing

BENCHMARK_MAIN();
