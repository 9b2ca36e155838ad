// Switches as users run them from the command line (the real `quendrel --activate` process, edit check
// on, after earlier switches), taking turns round by round with what a user would run instead on the
// same data: `cp -a` + `sync -f` into a fresh folder, and the whole job by hand (copy beside, sync,
// rename, remove what was replaced).
// - folders:  set A <-> set B of one folder target, 1 GiB in 2,000 files each (goal <= 1.3x);
// - backup:   Default -> A of that folder while a backup of the original exists (goal <= 1.3x);
// - many:     A <-> B of 10,000 file targets (goal <= 2x, peak memory <= 15 MiB);
// - resting:  Default -> Default of those targets after A, every backup kept (goal <= 2x, 15 MiB).
// Each prints the median time of every contender with its range, the ratios taken round by round,
// the quendrel process's peak resident memory, and the load of the machine before and after.
// Usage: switch_process_bench [--scale X] [--rounds N] [folders] [backup] [many] [resting]

#include <cstdio>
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

// The program as a user starts it: its data in the usual place under XDG_CONFIG_HOME, nothing skipped.
class Quendrel {
public:
    explicit Quendrel(fs::path root) : root_(std::move(root)) {}

    Run activate(const std::string& set) const {
        return run_process({QUENDREL_PROGRAM, "--activate", "Bench", set},
                           {"XDG_CONFIG_HOME=" + (root_ / "config").string(),
                            "XDG_RUNTIME_DIR=" + (root_ / "runtime").string()});
    }
    fs::path data() const { return root_ / "config" / "Quendrel"; }

private:
    fs::path root_;
};

std::string set_of_round(int round) { return round % 2 == 0 ? "A" : "B"; }

// The rounds of one scenario, with the machine's load around them; answers whether every run worked.
bool run_scenario(const Options& options, const std::string& title, std::vector<Contender> contenders,
                  double goal, double memory_goal_mib = 0) {
    const double load_before = load_average();
    take_turns(options.rounds, contenders);
    std::printf("%s: %d rounds, load %.1f before, %.1f after\n", title.c_str(), options.rounds, load_before,
                load_average());
    report_times(contenders, {goal, 0});
    report_clearing(contenders.front());
    report_peak_memory(contenders.front(), memory_goal_mib);
    std::fflush(stdout);
    return all_succeeded(contenders);
}

void prepare_runtime(const fs::path& root) {
    fs::create_directories(root / "runtime");
    fs::permissions(root / "runtime", fs::perms::owner_all);
}

// Makes `to` a copy of `from` as the starting point of the work done by hand.
void copy_untimed(const fs::path& from, const fs::path& to) { run_process({"cp", "-a", from.string(), to.string()}); }

bool folders(const Options& options, const fs::path& root) {
    const std::size_t files = scaled(2000, options.scale), bytes = scaled(static_cast<double>(gib), options.scale);
    make_tree(root / "sets" / "A" / "profile", files, bytes, 1);
    make_tree(root / "sets" / "B" / "profile", files, bytes, 2);
    make_tree(root / "live" / "profile", 10, 10 * 4096, 3);
    fs::create_directories(root / "hand");
    copy_untimed(root / "sets" / "B" / "profile", root / "hand" / "profile");
    prepare_runtime(root);
    const Quendrel quendrel(root);
    write_config(quendrel.data(), {{10, root / "live" / "profile", true, root / "sets" / "A" / "profile",
                                    root / "sets" / "B" / "profile"}});
    quendrel.activate("A");
    quendrel.activate("B");
    const auto version = [&](int round) { return root / "sets" / set_of_round(round) / "profile"; };
    return run_scenario(
        options, "folders (A <-> B, " + std::to_string(files) + " files, " + std::to_string(bytes >> 20) + " MiB)",
        {{"quendrel --activate", [&](int round) { return quendrel.activate(set_of_round(round)); }},
         {"cp -a + sync -f", [&](int round) { return copy_and_sync(version(round), root / "cp-copy"); }},
         {"by hand", [&](int round) { return by_hand(version(round), root / "hand" / "profile"); }}},
        1.3);
}

bool backup(const Options& options, const fs::path& root) {
    const std::size_t files = scaled(2000, options.scale), bytes = scaled(static_cast<double>(gib), options.scale);
    make_tree(root / "sets" / "A" / "profile", files, bytes, 1);
    make_tree(root / "sets" / "B" / "profile", 1, 1, 2);
    make_tree(root / "live" / "profile", files, bytes, 3);
    fs::create_directories(root / "hand");
    copy_untimed(root / "live" / "profile", root / "hand" / "profile");
    copy_untimed(root / "live" / "profile", root / "hand" / "backup");
    prepare_runtime(root);
    const Quendrel quendrel(root);
    write_config(quendrel.data(), {{10, root / "live" / "profile", true, root / "sets" / "A" / "profile",
                                    root / "sets" / "B" / "profile"}});
    quendrel.activate("A");
    const fs::path version = root / "sets" / "A" / "profile";
    return run_scenario(
        options, "backup (Default -> A with a backup, " + std::to_string(files) + " files, " +
                     std::to_string(bytes >> 20) + " MiB)",
        {{"quendrel --activate",
          [&](int) {
              quendrel.activate("Default");  // untimed: going back keeps the backup
              run_process({"sync"});
              return quendrel.activate("A");
          }},
         {"cp -a + sync -f", [&](int) { return copy_and_sync(version, root / "cp-copy"); }},
         {"by hand", [&](int) { return by_hand(version, root / "hand" / "profile", root / "hand" / "backup"); }}},
        1.3);
}

// `count` file targets of 1 KiB in root/live, with versions of the same size in sets A and B.
std::vector<Target> many_targets(const fs::path& root, std::size_t count) {
    std::vector<Target> targets;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = "t" + std::to_string(i) + ".conf";
        write_bytes(root / "live" / name, pseudo_random_bytes(1024, i));
        write_bytes(root / "sets" / "A" / name, pseudo_random_bytes(1024, i + count));
        write_bytes(root / "sets" / "B" / name, pseudo_random_bytes(1024, i + 2 * count));
        targets.push_back({static_cast<int>(10 + i), root / "live" / name, false, root / "sets" / "A" / name,
                           root / "sets" / "B" / name});
    }
    return targets;
}

bool many(const Options& options, const fs::path& root) {
    const std::size_t count = scaled(10000, options.scale);
    const std::vector<Target> targets = many_targets(root, count);
    fs::create_directories(root / "hand");
    copy_untimed(root / "sets" / "B", root / "hand" / "live");
    prepare_runtime(root);
    const Quendrel quendrel(root);
    write_config(quendrel.data(), targets);
    quendrel.activate("A");
    quendrel.activate("B");
    const auto version = [&](int round) { return root / "sets" / set_of_round(round); };
    // By hand, the folder that holds the files is what is copied beside and swapped in.
    return run_scenario(
        options, "many (A <-> B, " + std::to_string(count) + " file targets of 1 KiB)",
        {{"quendrel --activate", [&](int round) { return quendrel.activate(set_of_round(round)); }},
         {"cp -a + sync -f", [&](int round) { return copy_and_sync(version(round), root / "cp-copy"); }},
         {"by hand", [&](int round) { return by_hand(version(round), root / "hand" / "live"); }}},
        2.0, 15);
}

// The Default set asked for again while it is live, after set A: nothing is copied, but before leaving
// a target out the switch makes sure its original is what is live (records vouch after the first time).
bool resting(const Options& options, const fs::path& root) {
    const std::size_t count = scaled(10000, options.scale);
    const std::vector<Target> targets = many_targets(root, count);
    prepare_runtime(root);
    const Quendrel quendrel(root);
    write_config(quendrel.data(), targets);
    quendrel.activate("A");
    quendrel.activate("Default");
    return run_scenario(
        options, "resting (Default -> Default, " + std::to_string(count) + " file targets of 1 KiB with backups)",
        {{"quendrel --activate", [&](int) { return quendrel.activate("Default"); }},
         {"cp -a + sync -f", [&](int) { return copy_and_sync(root / "live", root / "cp-copy"); }}},
        2.0, 15);
}

}  // namespace
}  // namespace quendrel::bench

int main(int argc, char** argv) {
    using namespace quendrel::bench;
    const Options options = parse_options(argc, argv);
    const std::vector<std::pair<std::string, bool (*)(const Options&, const fs::path&)>> scenarios = {
        {"folders", folders}, {"backup", backup}, {"many", many}, {"resting", resting}};
    std::printf("scale %.3f; times are medians with [least .. greatest], ratios taken round by round\n",
                options.scale);
    bool all_ran = true;
    for (const auto& [name, scenario] : scenarios) {
        if (!options.wants(name)) continue;
        const fs::path root = make_work_folder();
        all_ran = scenario(options, root) && all_ran;
        fs::remove_all(root);
    }
    return all_ran ? 0 : 1;
}
