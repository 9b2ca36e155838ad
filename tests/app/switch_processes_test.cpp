// The real program, several at once and cut off with kill -9, switching a large folder and a large
// file: the user's original is never lost and state.json always names what is live.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "model/data_dir.h"
#include "model/state_file.h"
#include "platform/child_process.h"
#include "support/clearing.h"
#include "support/temp_folder.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int folder_files = 300;
constexpr Id program = 1, big_target = 2, folder_target = 3, default_set = 4, a_set = 5, b_set = 6;

std::string file_text(const std::string& version, int number) {
    std::string text = version + " " + std::to_string(number) + "\n";
    while (text.size() < 8192) text += text;
    return text;
}

// Every file of the folder holds its version's text; a big file names its version in its first line.
void write_version(const fs::path& folder, const fs::path& big, const std::string& version) {
    for (int i = 0; i < folder_files; ++i) write_text(folder / ("f" + std::to_string(i)), file_text(version, i));
    write_text(big, version + "\n" + std::string(4 << 20, 'x'));
}

// The one version the whole folder holds, or "mixed".
std::string folder_version(const fs::path& folder) {
    if (!fs::is_directory(folder)) return "missing";
    const std::string first = read_text(folder / "f0");
    const std::string version = first.substr(0, first.find(' '));
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    if (count != folder_files) return "mixed";
    for (int i = 0; i < folder_files; ++i) {
        if (read_text(folder / ("f" + std::to_string(i))) != file_text(version, i)) return "mixed";
    }
    return version;
}

std::string file_version(const fs::path& file) {
    const std::string text = read_text(file);
    if (text.size() != text.find('\n') + 1 + (4 << 20)) return "mixed";
    return text.substr(0, text.find('\n'));
}

class SwitchProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        write_version(files / "app" / "prof", files / "app" / "big.bin", "original");
        write_version(files / "A" / "prof", files / "A" / "big.bin", "A");
        write_version(files / "B" / "prof", files / "B" / "big.bin", "B");
        write_text(data / "config.json", config());
        ::setenv("XDG_CONFIG_HOME", (data / "unused").c_str(), 1);
    }

    std::string config() const {
        const auto path = [this](const char* set, const char* name) { return (files / set / name).string(); };
        return R"({"version": 2, "next_id": 6, "programs": [{"id": 1, "name": "Game",
  "targets": [{"id": 2, "path": ")" + path("app", "big.bin") + R"(", "kind": "file"},
              {"id": 3, "path": ")" + path("app", "prof") + R"(", "kind": "folder"}],
  "sets": [{"id": 4, "name": "Default"},
           {"id": 5, "name": "A", "files": [{"target": 2, "path": ")" + path("A", "big.bin") + R"("},
                                             {"target": 3, "path": ")" + path("A", "prof") + R"("}]},
           {"id": 6, "name": "B", "files": [{"target": 2, "path": ")" + path("B", "big.bin") + R"("},
                                             {"target": 3, "path": ")" + path("B", "prof") + R"("}]}]}]})";
    }

    std::vector<std::string> command(const std::string& set) const {
        return {QUENDREL_PROGRAM, "--activate", "Game", set, "--skip-edits", "--data-dir", data.path().string()};
    }
    std::vector<std::string> environment() const {
        return {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=" + runtime.path().string()};
    }

    // The version state.json names for the program.
    std::string recorded_version() const {
        const std::string text = read_text(data / "state.json");
        if (text.find("\"1\": 5") != std::string::npos) return "A";
        if (text.find("\"1\": 6") != std::string::npos) return "B";
        return "original";
    }

    void wait_until_cleared() const { ASSERT_TRUE(testing::wait_until_cleared(data.path())); }

    // Live content is one version throughout, the one state.json names, and the original is either
    // live or kept as the backup.
    void expect_consistent(const std::string& context) const {
        const fs::path managed = files / "app" / ".quendrel";
        const std::string live = folder_version(files / "app" / "prof");
        EXPECT_EQ(live, file_version(files / "app" / "big.bin")) << context;
        EXPECT_EQ(live, recorded_version()) << context;
        if (live != "original") {
            EXPECT_EQ(folder_version(managed / "prof.bakbv"), "original") << context;
            EXPECT_EQ(file_version(managed / "big.bin.bakbv"), "original") << context;
        }
        for (const char* helper : {"prof.new", "prof.old", "big.bin.new", "big.bin.old", "prof.bakbv.old"})
            EXPECT_FALSE(fs::exists(managed / helper)) << context << ": " << helper;
    }

    TempFolder files, data, runtime;
};

// Waits until `condition` holds; whether it held within `limit`.
bool wait_for(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

TEST_F(SwitchProcesses, AKilledSwitchIsSettledByTheNextStart) {
    const fs::path managed = files / "app" / ".quendrel";
    const fs::path journal = data / "switch-journal.json";
    struct Point {
        const char* name;
        std::function<bool()> reached;
    };
    const std::vector<Point> points = {
        {"journal written", [&] { return fs::exists(journal); }},
        {"folder half staged",
         [&] { return fs::exists(managed / "prof.new" / ("f" + std::to_string(folder_files / 2))); }},
        {"live folder moved aside",
         [&] { return fs::exists(managed / "prof.old") || !fs::exists(files / "app" / "prof"); }},
        {"every item placed", [&] { return fs::exists(data / "switch-journal.placed.json"); }},
    };
    for (const char* start : {"Default", "A"}) {
        for (const Point& point : points) {
            const std::string context = std::string(start) + ", " + point.name;
            ASSERT_EQ(run_process(command(start), environment()), 0) << context;
            wait_until_cleared();
            ChildProcess child(command(std::string(start) == "A" ? "B" : "A"), environment());
            child.close_input();
            wait_for(point.reached);
            child.send_signal(SIGKILL);
            child.wait();
            // A start that switches nothing (the set does not exist) still settles what was left.
            EXPECT_EQ(run_process(command("no such set"), environment()), 1) << context;
            EXPECT_FALSE(fs::exists(journal)) << context;
            EXPECT_FALSE(fs::exists(data / "switch-journal.placed.json")) << context;
            expect_consistent(context);
        }
    }
}

TEST_F(SwitchProcesses, ARequestToEndDuringASwitchWaitsUntilItIsDone) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string context = "signal " + std::to_string(signal_number);
        ASSERT_EQ(run_process(command("Default"), environment()), 0) << context;
        ChildProcess child(command("A"), environment());
        child.close_input();
        // The switch may be over between two looks for its journal: then the child has ended.
        ASSERT_TRUE(wait_for([&] { return fs::exists(data / "switch-journal.json") || child.ended(); })) << context;
        child.send_signal(signal_number);
        // Ended by the request once the switch was done; on a loaded machine the switch may also have
        // finished before the request arrived. Either way nothing may be left half done.
        const int code = child.wait();
        EXPECT_TRUE(code == -1 || code == 0) << context << ": exit " << code;
        wait_until_cleared();
        // Nothing is left for a next start to settle.
        EXPECT_FALSE(fs::exists(data / "switch-journal.json")) << context;
        EXPECT_FALSE(fs::exists(data / "switch-journal.placed.json")) << context;
        EXPECT_EQ(recorded_version(), "A") << context;
        expect_consistent(context);
    }
}

// Two data folders that name the same files: their switches take turns on the files as switches of
// one data folder do, so the live files are always one version whole, no helper is left behind, and
// the original is kept.
TEST_F(SwitchProcesses, SwitchesFromTwoDataFoldersOverTheSameFilesTakeTurns) {
    TempFolder other_data;
    write_text(other_data / "config.json", config());
    const auto command_for = [](const TempFolder& folder, const char* set) {
        return std::vector<std::string>{QUENDREL_PROGRAM, "--activate", "Game", set, "--skip-edits", "--data-dir",
                                        folder.path().string()};
    };
    const fs::path managed = files / "app" / ".quendrel";
    for (int round = 0; round < 4; ++round) {
        const std::string context = "round " + std::to_string(round);
        // Switches lock a folder through its managed folder. While there is none, the first switch of
        // each makes it, and one that finds it made meanwhile, or gone again, stops, saying so; both may.
        const bool managed_there = fs::exists(managed);
        ChildProcess first(command_for(data, round % 2 ? "A" : "B"), environment(), true);
        ChildProcess second(command_for(other_data, round % 2 ? "B" : "A"), environment(), true);
        first.close_input();
        second.close_input();
        const std::string first_said = first.read_all(std::chrono::seconds(120));
        const std::string second_said = second.read_all(std::chrono::seconds(120));
        const int first_code = first.wait();
        const int second_code = second.wait();
        for (const auto& [code, said] : {std::pair{first_code, first_said}, std::pair{second_code, second_said}}) {
            if (managed_there) {
                EXPECT_EQ(code, 0) << context << ": " << said;
            } else {
                const bool made_meanwhile = said.find("Another switch created " + managed.string() +
                                                      " while this one was being prepared; nothing was changed.") !=
                                            std::string::npos;
                EXPECT_TRUE(code == 0 || made_meanwhile || said.find("Another switch is still running.") != std::string::npos)
                    << context << ": " << said;
            }
        }
        ASSERT_TRUE(testing::wait_until_cleared(data.path())) << context;
        ASSERT_TRUE(testing::wait_until_cleared(other_data.path())) << context;
        const bool switched = first_code == 0 || second_code == 0;
        const std::string live = folder_version(files / "app" / "prof");
        EXPECT_EQ(file_version(files / "app" / "big.bin"), live) << context;
        if (!switched) {
            EXPECT_EQ(live, "original") << context;
            continue;
        }
        EXPECT_TRUE(live == "A" || live == "B") << context << ": " << live;
        bool original_kept = false;
        for (const auto& entry : fs::directory_iterator(managed)) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.ends_with(".new") || name.ends_with(".old")) << context << ": " << name;
            if (name.starts_with("prof.bakbv") && folder_version(entry.path()) == "original") original_kept = true;
        }
        EXPECT_TRUE(original_kept) << context;
    }
}

TEST_F(SwitchProcesses, TwoSwitchesStartedTogetherTakeTurns) {
    for (int round = 0; round < 6; ++round) {
        const std::string context = "round " + std::to_string(round);
        ChildProcess first(command(round % 2 ? "A" : "B"), environment());
        ChildProcess second(command(round % 2 ? "B" : "A"), environment());
        first.close_input();
        second.close_input();
        EXPECT_EQ(first.wait(), 0) << context;
        EXPECT_EQ(second.wait(), 0) << context;
        wait_until_cleared();
        expect_consistent(context);
    }
}

// Each switch starts the moment the one before has answered, while that one's removal of the version
// it replaced may still go on: it waits for it (or finishes it), and every one ends right.
TEST_F(SwitchProcesses, ASwitchRightAfterAnotherEndsRight) {
    for (const char* set : {"A", "B", "Default", "B", "A", "Default", "A"}) {
        ASSERT_EQ(run_process(command(set), environment()), 0) << set;
        EXPECT_EQ(recorded_version(), std::string(set) == "Default" ? "original" : set) << set;
    }
    wait_until_cleared();
    expect_consistent("after the last");
    EXPECT_EQ(recorded_version(), "A");
}

// The processes running `arguments` now, by their command line.
std::vector<pid_t> processes_running(const std::vector<std::string>& arguments) {
    std::string wanted;
    for (const auto& argument : arguments) wanted += argument + '\0';
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code gone;
        if (fs::exists(entry.path() / "cmdline", gone) && read_text(entry.path() / "cmdline") == wanted)
            found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

// The removal after the answer killed wherever it got: the next start finishes it, every byte of the
// original and of the live version intact.
TEST_F(SwitchProcesses, AKilledClearingAfterTheAnswerIsFinishedByTheNextStart) {
    for (const char* set : {"A", "B", "Default", "A"}) {
        const std::string context = set;
        ASSERT_EQ(run_process(command(set), environment()), 0) << context;
        for (pid_t clearing : processes_running(command(set))) ::kill(clearing, SIGKILL);
        EXPECT_EQ(run_process(command("no such set"), environment()), 1) << context;
        EXPECT_FALSE(fs::exists(data / "switch-journal.placed.json")) << context;
        expect_consistent(context);
    }
    EXPECT_EQ(recorded_version(), "A");
}

}  // namespace
}  // namespace quendrel::testing
