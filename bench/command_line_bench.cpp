// `quendrel --activate` of a set of ten small files, as users run it from a terminal (edit check on,
// after earlier switches), against what a careful shell user would run for the same result: `cp` of
// the ten files and `sync -f` so that they are on disk, and the whole job by hand (the files copied
// into a folder beside, synced, and moved over the live ones). All run as whole processes, taking
// turns round by round; prints the medians with their range and the ratios (goal: at most 1.5 times
// `cp` + `sync -f`). The data lies in QUENDREL_BENCH_DIR, else the system's temporary folder.
// Usage: command_line_bench [--rounds N]

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"

namespace quendrel::bench {
namespace {

constexpr int file_count = 10;

std::string file_name(int i) { return "file" + std::to_string(i) + ".conf"; }

// One program "Bench" with ten file targets; its set "Other" gives each a version of its own.
void write_config(const fs::path& files, const fs::path& data) {
    std::string targets, alternatives;
    for (int i = 0; i < file_count; ++i) {
        const fs::path live = files / "live" / file_name(i);
        const fs::path version = files / "other" / file_name(i);
        write_bytes(live, std::string(200, static_cast<char>('a' + i)));
        write_bytes(version, std::string(300, static_cast<char>('A' + i)));
        const std::string id = std::to_string(10 + i);
        targets += std::string(i ? "," : "") + R"({"id": )" + id + R"(, "path": ")" + live.string() +
                   R"(", "kind": "file"})";
        alternatives += std::string(i ? "," : "") + R"({"target": )" + id + R"(, "path": ")" + version.string() +
                        R"("})";
    }
    fs::create_directories(data);
    std::ofstream(data / "config.json")
        << R"({"version": 2, "next_id": 30, "programs": [{"id": 1, "name": "Bench", "targets": [)" << targets
        << R"(], "sets": [{"id": 2, "name": "Default"}, {"id": 3, "name": "Other", "files": [)" << alternatives
        << "]}]}]}";
}

// `cp` of the set's ten versions into `folder`.
std::vector<std::string> copy_versions(const fs::path& root, const fs::path& folder) {
    std::vector<std::string> command = {"cp"};
    for (int i = 0; i < file_count; ++i) command.push_back((root / "other" / file_name(i)).string());
    command.push_back(folder.string());
    return command;
}

}  // namespace
}  // namespace quendrel::bench

int main(int argc, char** argv) {
    using namespace quendrel::bench;
    const Options options = parse_options(argc, argv, 40);
    const fs::path root = make_work_folder();
    write_config(root, root / "config" / "Quendrel");
    fs::create_directories(root / "runtime");
    fs::permissions(root / "runtime", fs::perms::owner_all);
    fs::create_directories(root / "copies");
    fs::create_directories(root / "hand" / "new");
    fs::create_directories(root / "hand" / "live");
    const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + (root / "config").string(),
                                                  "XDG_RUNTIME_DIR=" + (root / "runtime").string()};
    const auto activate = [&](const std::string& set) {
        return run_process({QUENDREL_PROGRAM, "--activate", "Bench", set}, environment);
    };
    // Earlier switches: the fingerprints are recorded and a backup exists, as for a user.
    activate("Other");
    activate("Default");

    std::vector<std::string> moves = {"mv", "-f", "-t", (root / "hand" / "live").string()};
    for (int i = 0; i < file_count; ++i) moves.push_back((root / "hand" / "new" / file_name(i)).string());
    std::vector<Contender> contenders = {
        {"quendrel --activate", [&](int round) { return activate(round % 2 == 0 ? "Other" : "Default"); }},
        {"cp + sync -f",
         [&](int) {
             return run_in_turn({copy_versions(root, root / "copies"), {"sync", "-f", (root / "copies").string()}});
         }},
        {"by hand",
         [&](int) {
             return run_in_turn({copy_versions(root, root / "hand" / "new"),
                                 {"sync", "-f", (root / "hand" / "new").string()},
                                 moves});
         }}};
    const double load_before = load_average();
    take_turns(options.rounds, contenders);
    std::printf("10 small files from the command line: %d rounds, load %.1f before, %.1f after\n", options.rounds,
                load_before, load_average());
    report_times(contenders, {1.5, 0});
    report_clearing(contenders.front());
    report_peak_memory(contenders.front());
    fs::remove_all(root);
    return all_succeeded(contenders) ? 0 : 1;
}
