// The time from starting the tray application (the program users run) to its icon sitting in the tray host. The command
// line's speed is in command_line_bench, the tray's memory in tray_memory_bench.
// Needs Xvfb, trayer and xdotool.

#include <benchmark/benchmark.h>

#include "tray_windows.h"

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

void BM_StartToTrayIcon(benchmark::State& state) {
    for (auto _ : state) {
        UserSession user(&desktop());
        write_bench_config(user);
        const auto start = std::chrono::steady_clock::now();
        const auto tray = user.start({});  // the program users run
        if (!wait_until([] { return icon_in_tray(desktop()); })) state.SkipWithError("no tray icon");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_StartToTrayIcon)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quendrel::testing

BENCHMARK_MAIN();
