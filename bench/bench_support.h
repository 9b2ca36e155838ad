#pragma once
// Shared by the switch benchmarks: sizes scaled from the command line, pseudo-random data, and real
// processes timed from start to exit.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    int rounds = 3;
    std::vector<std::string> only;  // scenario names; empty = all
};

inline Options parse_options(int argc, char** argv) {
    Options options;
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

struct Run {
    int exit_code = -1;
    double seconds = 0;
    long max_rss_kib = 0;
};

// Starts the program as its own process with `extra_env` added, waits for it and measures it.
inline Run run_process(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {}) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env_text(extra_env);
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    std::vector<char*> env;
    for (const auto& e : env_text) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Run run;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0) return run;
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.max_rss_kib = usage.ru_maxrss;
    return run;
}

// The baseline: `cp -a` of the data, then `sync -f` of where it went, both as processes.
inline Run copy_and_sync(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    run_process({"sync"});  // earlier rounds' writes are not this round's to wait for
    const Run copy = run_process({"cp", "-a", from.string(), to.string()});
    const Run flush = run_process({"sync", "-f", to.string()});
    return {copy.exit_code != 0 ? copy.exit_code : flush.exit_code, copy.seconds + flush.seconds, 0};
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace quendrel::bench
