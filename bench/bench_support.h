#pragma once
// Shared by the switch benchmarks: sizes scaled from the command line, pseudo-random data, real
// processes timed from start to exit, the baselines a user would run instead, and rounds that take
// turns with those baselines so that a change of the machine's load falls on all of them alike.

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace quendrel::bench {

namespace fs = std::filesystem;

// `--scale X` or QUENDREL_BENCH_SCALE scales every size (1 = the sizes the goals name; 0.05 is a
// quick run); `--rounds N` or QUENDREL_BENCH_ROUNDS the timed rounds; QUENDREL_BENCH_DIR the folder
// the data is made in (default: the system's temporary folder).
struct Options {
    double scale = 1.0;
    int rounds = 7;
    std::vector<std::string> only;  // scenario names; empty = all

    bool wants(const std::string& name) const {
        return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
    }
};

inline Options parse_options(int argc, char** argv, int default_rounds = 7) {
    Options options;
    options.rounds = default_rounds;
    if (const char* text = std::getenv("QUENDREL_BENCH_SCALE")) options.scale = std::atof(text);
    if (const char* text = std::getenv("QUENDREL_BENCH_ROUNDS")) options.rounds = std::atoi(text);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            options.scale = std::atof(argv[++i]);
        } else if (arg == "--rounds" && i + 1 < argc) {
            options.rounds = std::atoi(argv[++i]);
        } else {
            options.only.push_back(arg);
        }
    }
    options.rounds = std::max(options.rounds, 1);
    return options;
}

inline std::size_t scaled(double count, double scale) {
    return std::max<std::size_t>(1, static_cast<std::size_t>(count * scale));
}

inline std::string pseudo_random_bytes(std::size_t size, std::uint64_t seed) {
    std::string bytes(size, '\0');
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (std::size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        bytes[i] = static_cast<char>(x);
    }
    return bytes;
}

inline void write_bytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder of `files` files holding `total` bytes together, 100 to a subfolder.
inline void make_tree(const fs::path& root, std::size_t files, std::size_t total, std::uint64_t seed) {
    const std::size_t each = total / files;
    for (std::size_t i = 0; i < files; ++i) {
        write_bytes(root / ("d" + std::to_string(i / 100)) / ("file" + std::to_string(i) + ".dat"),
                    pseudo_random_bytes(each, seed * 100003 + i));
    }
}

inline fs::path make_work_folder() {
    const char* where = std::getenv("QUENDREL_BENCH_DIR");
    std::string pattern =
        ((where != nullptr ? fs::path(where) : fs::temp_directory_path()) / "quendrel-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

// The one-minute load average, to say how busy the machine was while a scenario ran.
inline double load_average() {
    double load = -1;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) load = -1;
        std::fclose(file);
    }
    return load;
}

struct Run {
    int exit_code = -1;
    double seconds = 0;
    long max_rss_kib = 0;
    double left_running_seconds = 0;  // how long what it left running (a clearing child) went on after it
};

// Waits until every process the measured one left running has ended (a switch's clearing child, which
// answered already and removes what it replaced), so that no round's work falls into the next one.
// This process adopts them: it is their subreaper.
inline double wait_for_what_was_left() {
    const auto start = std::chrono::steady_clock::now();
    while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the measured program's starter (run_measured.cpp) reports of it.
inline bool read_report(int fd, Run& run) {
    char text[128] = {};
    std::size_t size = 0;
    for (ssize_t got = 0; size < sizeof text - 1; size += static_cast<std::size_t>(got)) {
        got = ::read(fd, text + size, sizeof text - 1 - size);
        if (got == 0) break;
        if (got < 0 && errno != EINTR) return false;
        if (got < 0) got = 0;
    }
    return std::sscanf(text, "%d %lf %ld", &run.exit_code, &run.seconds, &run.max_rss_kib) == 3;
}

// Starts the program as its own process with `extra_env` added, through a small starter that times it
// and reads its peak memory (none of this process's memory lies under that figure), then waits,
// untimed, for whatever it left running.
inline Run run_process(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {}) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::vector<char*> argv{const_cast<char*>(QUENDREL_RUN_MEASURED)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env_text(extra_env);
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    std::vector<char*> env;
    for (const auto& e : env_text) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    Run run;
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return run;
    // Above 3, so that giving the starter its descriptor 3 is always a real copy, one it keeps.
    const int report = ::fcntl(pipe_ends[1], F_DUPFD_CLOEXEC, 10);
    ::close(pipe_ends[1]);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, report, 3);
    pid_t pid = 0;
    const bool started = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(report);
    int status = 0;
    const bool reported = started && ::waitpid(pid, &status, 0) == pid && read_report(pipe_ends[0], run);
    ::close(pipe_ends[0]);
    if (!reported) run = Run{};
    run.left_running_seconds = wait_for_what_was_left();
    if (run.exit_code != 0) std::fprintf(stderr, "%s failed (exit code %d)\n", args.front().c_str(), run.exit_code);
    return run;
}

// Commands run one after the other as a user types them; stops at the first that fails.
inline Run run_in_turn(const std::vector<std::vector<std::string>>& commands) {
    Run total{0, 0, 0};
    for (const auto& command : commands) {
        const Run run = run_process(command);
        total.seconds += run.seconds;
        total.max_rss_kib = std::max(total.max_rss_kib, run.max_rss_kib);
        if (run.exit_code != 0) return {run.exit_code, total.seconds, total.max_rss_kib};
    }
    return total;
}

// The plain baseline: `cp -a` of the data into a fresh folder, then `sync -f` of it. Removing the
// earlier copy is not timed.
inline Run copy_and_sync(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    run_process({"sync"});
    return run_in_turn({{"cp", "-a", from.string(), to.string()}, {"sync", "-f", to.string()}});
}

// The whole switch done by hand: `from` copied beside `live`, made durable, swapped in by renames
// and what it replaced removed. With `backup`, the live item becomes the backup and the older
// backup is what goes.
inline Run by_hand(const fs::path& from, const fs::path& live, const std::optional<fs::path>& backup = {}) {
    const std::string copy = live.string() + ".new";
    const std::string replaced = (backup ? *backup : live).string() + ".old";
    std::vector<std::vector<std::string>> commands = {{"cp", "-a", from.string(), copy}, {"sync", "-f", copy}};
    if (backup) commands.push_back({"mv", "-T", backup->string(), replaced});
    commands.push_back({"mv", "-T", live.string(), backup ? backup->string() : replaced});
    commands.push_back({"mv", "-T", copy, live.string()});
    commands.push_back({"rm", "-rf", replaced});
    return run_in_turn(commands);
}

// A median with the least and the greatest value beside it.
struct Spread {
    double median = 0, low = 0, high = 0;
};

inline Spread spread_of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double middle = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {middle, values.front(), values.back()};
}

inline double median(std::vector<double> values) { return spread_of(std::move(values)).median; }

// One of the things a scenario times: `run` gets the round's number and times only what it should.
struct Contender {
    Contender(std::string name, std::function<Run(int round)> run) : name(std::move(name)), run(std::move(run)) {}
    std::string name;
    std::function<Run(int round)> run;
    std::vector<Run> runs;
};

// Runs every contender once a round, each round starting with the next one, and with the page
// cache's dirty pages written before each so that no one pays for another's writes.
inline void take_turns(int rounds, std::vector<Contender>& contenders) {
    const std::size_t n = contenders.size();
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < n; ++k) {
            Contender& contender = contenders[(static_cast<std::size_t>(round) + k) % n];
            run_process({"sync"});
            contender.runs.push_back(contender.run(round));
        }
    }
}

inline std::vector<double> seconds_of(const Contender& contender) {
    std::vector<double> seconds;
    for (const Run& run : contender.runs) seconds.push_back(run.seconds);
    return seconds;
}

inline bool all_succeeded(const std::vector<Contender>& contenders) {
    for (const Contender& contender : contenders)
        for (const Run& run : contender.runs)
            if (run.exit_code != 0) return false;
    return true;
}

// Prints each contender's median time with its range and the ratio of the first contender to each
// other, taken round by round (median and range), next to the goal when there is one.
inline void report_times(const std::vector<Contender>& contenders, const std::vector<double>& goals) {
    for (const Contender& contender : contenders) {
        const Spread s = spread_of(seconds_of(contender));
        std::printf("  %-34s %9.4f s  [%.4f .. %.4f]\n", contender.name.c_str(), s.median, s.low, s.high);
    }
    const auto ours = seconds_of(contenders.front());
    for (std::size_t i = 1; i < contenders.size(); ++i) {
        const auto theirs = seconds_of(contenders[i]);
        std::vector<double> ratios;
        for (std::size_t r = 0; r < ours.size() && r < theirs.size(); ++r) ratios.push_back(ours[r] / theirs[r]);
        const Spread s = spread_of(ratios);
        std::printf("  ratio to %-25s %9.2f    [%.2f .. %.2f]", contenders[i].name.c_str(), s.median, s.low, s.high);
        if (i - 1 < goals.size() && goals[i - 1] > 0) std::printf("   goal <= %.1f", goals[i - 1]);
        std::printf("\n");
    }
}

// How long the first contender's processes went on clearing after their answer, median and range.
inline void report_clearing(const Contender& contender) {
    std::vector<double> seconds;
    for (const Run& run : contender.runs) seconds.push_back(run.left_running_seconds);
    const Spread s = spread_of(seconds);
    std::printf("  clearing after the answer (untimed) %7.4f s  [%.4f .. %.4f]\n", s.median, s.low, s.high);
}

// The peak resident memory of the first contender's processes, median and range.
inline void report_peak_memory(const Contender& contender, double goal_mib = 0) {
    std::vector<double> mib;
    for (const Run& run : contender.runs) mib.push_back(static_cast<double>(run.max_rss_kib) / 1024);
    const Spread s = spread_of(mib);
    std::printf("  peak RSS of %-26s %6.1f MiB  [%.1f .. %.1f]", contender.name.c_str(), s.median, s.low, s.high);
    if (goal_mib > 0) std::printf("   goal <= %.0f MiB", goal_mib);
    std::printf("\n");
}

}  // namespace quendrel::bench
