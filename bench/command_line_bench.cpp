// `quendrel --activate` of a set of ten small files against what a careful shell user would run for
// the same result: `cp` of the ten files and `sync -f` so that they are on disk. Both run as whole
// processes, taking turns in one run so that they see the same machine; prints the medians and their
// ratio. The program runs as users start it from a terminal, without a box to show.

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

extern char** environ;

namespace {

using namespace quendrel::testing;
namespace fs = std::filesystem;

constexpr int file_count = 10;
constexpr int rounds = 40;

// Runs the command to its end; its time in milliseconds, or a negative number when it failed.
double timed_run(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// One program "Bench" with ten file targets; its set "Other" gives each a version of its own.
void write_config(const fs::path& files, const fs::path& data) {
    std::string targets, alternatives;
    for (int i = 0; i < file_count; ++i) {
        const fs::path live = files / "live" / ("file" + std::to_string(i) + ".conf");
        const fs::path version = files / "other" / ("file" + std::to_string(i) + ".conf");
        write_text(live, std::string(200, static_cast<char>('a' + i)));
        write_text(version, std::string(300, static_cast<char>('A' + i)));
        const std::string id = std::to_string(10 + i);
        targets += std::string(i ? "," : "") + R"({"id": )" + id + R"(, "path": ")" + live.string() +
                   R"(", "kind": "file"})";
        alternatives += std::string(i ? "," : "") + R"({"target": )" + id + R"(, "path": ")" + version.string() +
                        R"("})";
    }
    write_text(data / "config.json",
               R"({"version": 2, "next_id": 30, "programs": [{"id": 1, "name": "Bench", "targets": [)" + targets +
                   R"(], "sets": [{"id": 2, "name": "Default"}, {"id": 3, "name": "Other", "files": [)" +
                   alternatives + "]}]}]}");
}

}  // namespace

int main() {
    // On the disk the user's files are on, not in a memory file system.
    TempFolder files(fs::current_path()), data(fs::current_path()), runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    write_config(files.path(), data.path());
    std::vector<std::string> cp = {"cp"};
    for (int i = 0; i < file_count; ++i) cp.push_back((files / "other" / ("file" + std::to_string(i) + ".conf")).string());
    cp.push_back((files / "copies").string());
    fs::create_directories(files / "copies");
    const std::vector<std::string> sync = {"sync", "-f", (files / "copies").string()};

    std::vector<double> quendrel_ms, baseline_ms;
    for (int round = 0; round < rounds; ++round) {
        const std::string set = round % 2 == 0 ? "Other" : "Default";
        const double activate =
            timed_run({QUENDREL_PROGRAM, "--activate", "Bench", set, "--skip-edits", "--data-dir", data.path().string()});
        const double copy = timed_run(cp);
        const double flush = timed_run(sync);
        if (activate < 0 || copy < 0 || flush < 0) {
            std::fprintf(stderr, "a run failed (round %d)\n", round);
            return 1;
        }
        quendrel_ms.push_back(activate);
        baseline_ms.push_back(copy + flush);
    }
    const double quendrel = median(quendrel_ms), baseline = median(baseline_ms);
    std::printf("%-46s %8.2f ms (median of %d)\n", "quendrel --activate, 10 small files", quendrel, rounds);
    std::printf("%-46s %8.2f ms (median of %d)\n", "cp of the 10 files + sync -f", baseline, rounds);
    std::printf("%-46s %8.2f (goal <= 1.5)\n", "ratio", quendrel / baseline);
    return 0;
}
