// Switches as the command line runs them (the real `quendrel --activate` process, edit check on,
// after earlier switches), side by side with `cp -a` + `sync -f` of the same data in the same run:
// - folders:  set A <-> set B of one folder target, 1 GiB in 2,000 files each (goal <= 1.3x);
// - backup:   Default -> A of that folder while a backup of the original exists (goal <= 1.3x);
// - many:     A <-> B of 10,000 file targets (goal <= 3x).
// Each prints the median times, the ratio and the peak resident memory of the quendrel process.
// Usage: switch_process_bench [--scale X] [--rounds N] [folders] [backup] [many]

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"

namespace quendrel::bench {
namespace {

constexpr std::size_t gib = std::size_t{1} << 30;

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

struct Target {
    int id;
    fs::path live;
    bool folder;
    fs::path a, b;  // the versions of sets A and B
};

// config.json of one program "Bench" with the sets Default, A and B.
void write_config(const fs::path& data, const std::vector<Target>& targets) {
    std::string list, a, b;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Target& t = targets[i];
        const std::string sep = i ? "," : "";
        list += sep + "{\"id\": " + std::to_string(t.id) + ", \"path\": " + quoted(t.live) +
                ", \"kind\": \"" + (t.folder ? "folder" : "file") + "\"}";
        a += sep + "{\"target\": " + std::to_string(t.id) + ", \"path\": " + quoted(t.a) + "}";
        b += sep + "{\"target\": " + std::to_string(t.id) + ", \"path\": " + quoted(t.b) + "}";
    }
    fs::create_directories(data);
    std::ofstream(data / "config.json")
        << "{\"version\": 2, \"next_id\": 1000000, \"programs\": [{\"id\": 1, \"name\": \"Bench\", \"targets\": ["
        << list << "], \"sets\": [{\"id\": 2, \"name\": \"Default\"}, {\"id\": 3, \"name\": \"A\", \"files\": [" << a
        << "]}, {\"id\": 4, \"name\": \"B\", \"files\": [" << b << "]}]}]}";
}

class Bench {
public:
    explicit Bench(fs::path root) : root_(std::move(root)) {}

    Run activate(const std::string& set) {
        Run run = run_process({QUENDREL_PROGRAM, "--activate", "Bench", set},
                              {"XDG_CONFIG_HOME=" + (root_ / "config").string()});
        if (run.exit_code != 0) std::fprintf(stderr, "quendrel --activate Bench %s failed\n", set.c_str());
        return run;
    }
    fs::path data() const { return root_ / "config" / "Quendrel"; }

private:
    fs::path root_;
};

void report(const char* name, const std::vector<double>& ours, const std::vector<double>& base, long rss_kib,
            double goal) {
    const double q = median(ours), c = median(base);
    std::printf("%-8s quendrel %8.3f s   cp -a + sync -f %8.3f s   ratio %5.2f (goal <= %.1f)   peak RSS %ld KiB\n",
                name, q, c, q / c, goal, rss_kib);
    std::fflush(stdout);
}

// Timed rounds: `ours` runs the switch (and anything untimed around it), then the baseline runs.
void rounds(const Options& options, const char* name, double goal, const std::function<Run(int)>& ours,
            const std::function<Run(int)>& baseline) {
    std::vector<double> q, c;
    long rss = 0;
    for (int round = 0; round < options.rounds; ++round) {
        run_process({"sync"});
        const Run switched = ours(round);
        q.push_back(switched.seconds);
        rss = std::max(rss, switched.max_rss_kib);
        c.push_back(baseline(round).seconds);
    }
    report(name, q, c, rss, goal);
}

void folders(const Options& options, const fs::path& root) {
    const std::size_t files = scaled(2000, options.scale), bytes = scaled(static_cast<double>(gib), options.scale);
    make_tree(root / "sets" / "A" / "profile", files, bytes, 1);
    make_tree(root / "sets" / "B" / "profile", files, bytes, 2);
    make_tree(root / "live" / "profile", 10, 10 * 4096, 3);
    Bench bench(root);
    write_config(bench.data(), {{10, root / "live" / "profile", true, root / "sets" / "A" / "profile",
                                 root / "sets" / "B" / "profile"}});
    bench.activate("A");
    bench.activate("B");
    rounds(
        options, "folders", 1.3, [&](int round) { return bench.activate(round % 2 == 0 ? "A" : "B"); },
        [&](int round) {
            return copy_and_sync(root / "sets" / (round % 2 == 0 ? "A" : "B") / "profile", root / "cp-copy");
        });
}

void backup(const Options& options, const fs::path& root) {
    const std::size_t files = scaled(2000, options.scale), bytes = scaled(static_cast<double>(gib), options.scale);
    make_tree(root / "sets" / "A" / "profile", files, bytes, 1);
    make_tree(root / "sets" / "B" / "profile", 1, 1, 2);
    make_tree(root / "live" / "profile", files, bytes, 3);
    Bench bench(root);
    write_config(bench.data(), {{10, root / "live" / "profile", true, root / "sets" / "A" / "profile",
                                 root / "sets" / "B" / "profile"}});
    bench.activate("A");
    rounds(
        options, "backup", 1.3,
        [&](int) {
            bench.activate("Default");  // untimed: going back keeps the backup
            run_process({"sync"});
            return bench.activate("A");
        },
        [&](int) { return copy_and_sync(root / "sets" / "A" / "profile", root / "cp-copy"); });
}

void many(const Options& options, const fs::path& root) {
    const std::size_t count = scaled(10000, options.scale);
    std::vector<Target> targets;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = "t" + std::to_string(i) + ".conf";
        write_bytes(root / "live" / name, pseudo_random_bytes(1024, i));
        write_bytes(root / "sets" / "A" / name, pseudo_random_bytes(1024, i + count));
        write_bytes(root / "sets" / "B" / name, pseudo_random_bytes(1024, i + 2 * count));
        targets.push_back({static_cast<int>(10 + i), root / "live" / name, false, root / "sets" / "A" / name,
                           root / "sets" / "B" / name});
    }
    Bench bench(root);
    write_config(bench.data(), targets);
    bench.activate("A");
    bench.activate("B");
    rounds(
        options, "many", 3.0, [&](int round) { return bench.activate(round % 2 == 0 ? "A" : "B"); },
        [&](int round) { return copy_and_sync(root / "sets" / (round % 2 == 0 ? "A" : "B"), root / "cp-copy"); });
}

}  // namespace
}  // namespace quendrel::bench

int main(int argc, char** argv) {
    using namespace quendrel::bench;
    const Options options = parse_options(argc, argv);
    const std::vector<std::pair<std::string, void (*)(const Options&, const fs::path&)>> scenarios = {
        {"folders", folders}, {"backup", backup}, {"many", many}};
    std::printf("scale %.3f, %d rounds, median of each\n", options.scale, options.rounds);
    for (const auto& [name, scenario] : scenarios) {
        if (!options.only.empty() && std::find(options.only.begin(), options.only.end(), name) == options.only.end())
            continue;
        const fs::path root = make_work_folder();
        scenario(options, root);
        fs::remove_all(root);
    }
    return 0;
}
