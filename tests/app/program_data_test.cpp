// The program users run, with data folders as users and killed runs leave them: mistakes in
// config.json, a legacy data folder, temporary files of runs that died.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

using namespace quendrel::testing;
namespace fs = std::filesystem;

struct ProgramRun {
    int exit_code;
    std::string output;  // standard output and error
};

class ProgramData : public ::testing::Test {
protected:
    void SetUp() override {
        write_text(live, "original");
        write_text(files / "A.ini", "A");
        write_text(files / "B.ini", "B");
    }

    // Game with one target and the sets Default (3), A (4) and B (5); `spoil` changes the text.
    std::string config_json(const std::string& target_path, int b_set = 5) const {
        return R"({"version": 2, "next_id": 5, "language": "en", "programs": [{"id": 1, "name": "Game",
  "targets": [{"id": 2, "path": ")" + target_path + R"(", "kind": "file"}],
  "sets": [{"id": 3, "name": "Default"},
           {"id": 4, "name": "A", "files": [{"target": 2, "path": ")" + (files / "A.ini").string() + R"("}]},
           {"id": )" + std::to_string(b_set) + R"(, "name": "B", "files": [{"target": 2, "path": ")" +
               (files / "B.ini").string() + R"("}]}]}]})";
    }

    ProgramRun run(std::vector<std::string> args, const fs::path& data_folder) const {
        std::vector<std::string> command{QUENDREL_PROGRAM};
        command.insert(command.end(), args.begin(), args.end());
        command.insert(command.end(), {"--skip-edits", "--data-dir", data_folder.string()});
        ChildProcess child(command,
                           {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=" + runtime.path().string(),
                            "XDG_CONFIG_HOME=" + (home / ".config").string(), "HOME=" + home.path().string()},
                           true);
        child.close_input();
        std::string output = child.read_all();
        return {child.wait(), std::move(output)};
    }

    TempFolder files, data, runtime, home;
    fs::path live = files / "app" / "game.ini";
};

TEST_F(ProgramData, AnActivationThatNeedsABadRecordIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        std::string config;
        std::string why;
    };
    const Case cases[] = {
        {"two sets share an id", config_json(live.string(), 4),
         "The config set \u201cB\u201d of \u201cGame\u201d has the id 4, as the config set \u201cA\u201d of "
         "\u201cGame\u201d does."},
        {"NUL in the target's path", config_json(live.string() + "\\u0000"),
         "The path " + live.string() + "\\u0000 of \u201cGame\u201d contains a control character."},
    };
    for (const Case& c : cases) {
        write_text(data / "config.json", c.config);
        const ProgramRun done = run({"--activate", "Game", "B"}, data.path());
        EXPECT_EQ(done.exit_code, 1) << c.name;
        EXPECT_NE(done.output.find("The files of \u201cGame\u201d are not switched until " +
                                   (data / "config.json").string() + " is corrected: " + c.why),
                  std::string::npos)
            << c.name << ": " << done.output;
        EXPECT_EQ(read_text(live), "original") << c.name;
        EXPECT_FALSE(fs::exists(files / "app" / ".quendrel")) << c.name;
        EXPECT_FALSE(fs::exists(data / "state.json")) << c.name;
        EXPECT_EQ(read_text(data / "config.json"), c.config) << c.name;
    }
}

// The legacy folder that is moved into place is the one beside the folder --data-dir names.
TEST_F(ProgramData, TheDataDirIsKnownBeforeTheLegacyFolderIsMoved) {
    const fs::path chosen = data / "chosen" / "Quendrel";
    write_text(data / "chosen" / "Brisvane" / "config.json", config_json(live.string()));
    write_text(home / ".config" / "Brisvane" / "config.json", "{\"version\": 2}");

    const ProgramRun done = run({"--activate", "Game", "A"}, chosen);
    EXPECT_EQ(done.exit_code, 0) << done.output;
    EXPECT_EQ(read_text(live), "A");
    EXPECT_TRUE(fs::exists(chosen / "state.json"));
    EXPECT_FALSE(fs::exists(data / "chosen" / "Brisvane"));
    EXPECT_EQ(read_text(home / ".config" / "Brisvane" / "config.json"), "{\"version\": 2}");
    EXPECT_FALSE(fs::exists(home / ".config" / "Quendrel"));
}

// What a run killed while writing a data file left is removed by the next start; the files of runs
// that are still going, and everything else, stay.
TEST_F(ProgramData, TemporaryFilesOfDeadRunsAreRemovedAtStart) {
    write_text(data / "config.json", config_json(live.string()));
    ChildProcess ended({"true"});
    const int dead = [&] {
        ended.close_input();
        EXPECT_EQ(ended.wait(), 0);
        return ended.process_id();
    }();
    const std::string running = std::to_string(::getpid());
    const std::vector<std::string> stale = {"state.json." + std::to_string(dead) + ".tmp",
                                            "switch-journal.json." + std::to_string(dead) + ".tmp",
                                            "config.json." + std::to_string(dead) + ".tmp"};
    const std::vector<std::string> kept = {"state.json." + running + ".tmp", "notes." + std::to_string(dead) + ".tmp",
                                           "state.json.0" + std::to_string(dead) + ".tmp", "state.json.x.tmp"};
    for (const auto& name : stale) write_text(data / name, "half");
    for (const auto& name : kept) write_text(data / name, "keep");

    const ProgramRun done = run({"--activate", "Game", "A"}, data.path());
    EXPECT_EQ(done.exit_code, 0) << done.output;
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(data / name)) << name;
    for (const auto& name : kept) EXPECT_EQ(read_text(data / name), "keep") << name;
}

}  // namespace
}  // namespace quendrel
