// Reading config.json and state.json of many targets from memory, as every switch starts: one program
// with 10,000 file targets and the sets Default, A and B, written as Quendrel writes it, and the
// state.json of its last switch. For each, the time of a reading and the memory of the first one: its
// peak and what stays resident with the records read (a tray keeps both for as long as it runs).
// Usage: config_load_bench [--scale X] [--rounds N]   (1 = 10,000 targets)

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include "bench_support.h"
#include "model/config_json.h"
#include "model/state_json.h"

namespace quendrel::bench {
namespace {

// Paths as long as the switch benchmark's, which live in a work folder of the build tree.
std::string version_path(const char* folder, std::size_t i) {
    return "/home/someone/src/quendrel/build/bench-data/quendrel-bench-a1b2c3/" + std::string(folder) + "/t" +
           std::to_string(i) + ".conf";
}

Config many_targets(std::size_t count) {
    Program program{1, "Bench", {}, {{2, "Default", std::nullopt, {}}, {3, "A", std::nullopt, {}}, {4, "B", "Ctrl+Alt+B", {}}}};
    for (std::size_t i = 0; i < count; ++i) {
        const auto id = static_cast<Id>(10 + i);
        program.targets.push_back({id, version_path("live", i), TargetKind::File});
        program.sets[1].files.push_back({id, version_path("sets/A", i)});
        program.sets[2].files.push_back({id, version_path("sets/B", i)});
    }
    Config config;
    config.next_id = 1'000'000;
    config.programs.push_back(std::move(program));
    return config;
}

State switched_state(const Config& config) {
    State state;
    state.active[1] = 4;
    for (const Target& target : config.programs.front().targets)
        state.applied[target.id] = 0x9E3779B97F4A7C15ULL * target.id;
    return state;
}

// A line of /proc/self/status in KiB, such as "VmRSS".
double status_kib(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key + ":")) return std::atof(line.c_str() + key.size() + 1);
    return 0;
}

// The resident memory one reading adds at its peak and after it, the records kept. What earlier work
// left free is given back first and the kernel's high-water mark reset, so that neither hides it.
template <class Parse>
void measure_memory(const char* name, const std::string& text, const Parse& parse) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = status_kib("VmRSS");
    const auto parsed = parse(text);
    std::printf("%-11s peak +%.1f MiB, held +%.1f MiB\n", name, (status_kib("VmHWM") - before) / 1024,
                (status_kib("VmRSS") - before) / 1024);
}

template <class Parse>
void time_reading(const char* name, const std::string& text, int rounds, const Parse& parse) {
    measure_memory(name, text, parse);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto parsed = parse(text);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!parsed) {
            std::fprintf(stderr, "%s: %s\n", name, parsed.error().c_str());
            std::exit(1);
        }
    }
    const Spread time = spread_of(times);
    std::printf("%-11s %6.2f MiB  %7.2f ms [%.2f .. %.2f]  %6.1f MiB/s\n", name,
                static_cast<double>(text.size()) / (1 << 20), time.median * 1e3, time.low * 1e3, time.high * 1e3,
                static_cast<double>(text.size()) / (1 << 20) / time.median);
    std::fflush(stdout);
}

}  // namespace
}  // namespace quendrel::bench

int main(int argc, char** argv) {
    using namespace quendrel::bench;
    const Options options = parse_options(argc, argv, 21);
    const quendrel::Config config = many_targets(scaled(10'000, options.scale));
    const std::string config_text = quendrel::serialize_config(config);
    const std::string state_text = quendrel::serialize_state(switched_state(config));
    std::printf("== %zu targets, %d rounds, load %.2f\n", config.programs.front().targets.size(), options.rounds,
                load_average());
    time_reading("config.json", config_text, options.rounds, quendrel::parse_config);
    time_reading("state.json", state_text, options.rounds, quendrel::parse_state);
}
