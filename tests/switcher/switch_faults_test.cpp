#include <gtest/gtest.h>

#include <cerrno>

#include "paths/io_error.h"
#include "platform/fake/faulty_file_ops.h"
#include "program_fixture.h"
#include "support/temp_folder.h"
#include "switcher/activate_set.h"
#include "switcher/switch_error.h"
#include "tree_snapshot.h"

namespace quendrel {
namespace {

using namespace quendrel::testing;
namespace fs = std::filesystem;

constexpr Id program_id = 100, default_set = 1, z_set = 2, y_set = 3, x_set = 4;

// Six targets that, going from set Y to set X, take every road of a switch: an original with an
// older backup, set to set, a first switch of a folder, a missing original, back to an original from
// its backup, and back to a folder whose original did not exist.
struct Scenario {
    explicit Scenario(const fs::path& root) : root(root) {
        const fs::path app = root / "app";
        write_text(app / "a.ini", "original a");
        write_text(app / "b.ini", "original b");
        write_text(app / "prof" / "x" / "y.txt", "original y");
        fs::create_symlink("x/y.txt", app / "prof" / "link");
        write_text(app / "d.ini", "original d");
        for (const char* set : {"Z", "Y", "X"}) {
            for (const char* name : {"a.ini", "b.ini", "c.ini", "d.ini"})
                write_text(root / set / name, std::string(set) + " " + name);
            write_text(root / set / "prof" / "sub" / "p.txt", std::string(set) + " prof");
            write_text(root / set / "gone" / "g.txt", std::string(set) + " gone");
        }
        const auto target = [&](Id id, const char* name, TargetKind kind = TargetKind::File) {
            return file_target(id, app / name, kind);
        };
        const auto set = [&](Id id, const char* name, std::vector<std::pair<Id, const char*>> files) {
            std::vector<std::pair<Id, fs::path>> paths;
            for (const auto& [target_id, file] : files) paths.emplace_back(target_id, root / name / file);
            return config_set(id, name, paths);
        };
        programs = {Program{
            program_id,
            "Game",
            {target(11, "a.ini"), target(12, "b.ini"), target(13, "prof", TargetKind::Folder), target(14, "c.ini"),
             target(15, "d.ini"), target(16, "gone", TargetKind::Folder)},
            {set(default_set, "Default", {}), set(z_set, "Z", {{11, "a.ini"}}),
             set(y_set, "Y", {{12, "b.ini"}, {15, "d.ini"}, {16, "gone"}}),
             set(x_set, "X", {{11, "a.ini"}, {12, "b.ini"}, {13, "prof"}, {14, "c.ini"}})}}};
        ScopedFaultyFileOps without_flushes;
        for (Id set_id : {z_set, default_set, y_set}) {
            const auto done = activate_set(programs, state, program_id, set_id, false);
            EXPECT_TRUE(done) << done.error().message;
        }
    }

    Result<SwitchOutcome, SwitchError> switch_to_x() { return activate_set(programs, state, program_id, x_set, false); }

    fs::path root;
    std::vector<Program> programs;
    State state;
};

bool inside_managed_folder(const std::string& relative) { return relative.find(".quendrel/") != std::string::npos; }

// A switch that succeeded although a step failed may leave helper files behind, nothing else.
void expect_same_apart_from_leftovers(const TreeSnapshot& reference, const TreeSnapshot& actual) {
    for (const auto& [path, entry] : reference) {
        const auto found = actual.find(path);
        ASSERT_NE(found, actual.end()) << path;
        EXPECT_EQ(found->second, entry) << path;
    }
    for (const auto& [path, entry] : actual) {
        if (!reference.contains(path)) {
            EXPECT_TRUE(inside_managed_folder(path)) << path;
        }
    }
}

TEST(SwitchFaults, AFailureAtAnyStepLeavesEveryFileAndTheStateAsTheyWere) {
    TempFolder reference_dir;
    Scenario reference(reference_dir.path());
    std::size_t steps = 0;
    {
        ScopedFaultyFileOps ops;
        const auto done = reference.switch_to_x();
        ASSERT_TRUE(done) << done.error().message;
        steps = ops->call_count();
    }
    const auto reference_tree = snapshot(reference_dir.path());
    ASSERT_GT(steps, 50u);

    std::size_t failed_switches = 0;
    for (std::size_t step = 1; step <= steps; ++step) {
        TempFolder dir;
        Scenario scenario(dir.path());
        const auto before = snapshot(dir.path());
        const State state_before = scenario.state;
        ScopedFaultyFileOps ops;
        ops->fail_call(step, EIO);
        const auto result = scenario.switch_to_x();
        if (!result) {
            ++failed_switches;
            EXPECT_EQ(snapshot(dir.path()), before) << "step " << step << ": " << result.error().message;
            EXPECT_EQ(scenario.state, state_before) << "step " << step;
            EXPECT_EQ(result.error().message.find("Rollback"), std::string::npos) << result.error().message;
        } else {
            expect_same_apart_from_leftovers(reference_tree, snapshot(dir.path()));
            EXPECT_EQ(scenario.state.active, reference.state.active) << "step " << step;
            for (const auto& [target, hash] : scenario.state.applied)
                EXPECT_EQ(reference.state.applied.at(target), hash) << "step " << step;
        }
    }
    // Most steps come before the switch is complete; only clean-up and fingerprints may fail harmlessly.
    EXPECT_GT(failed_switches, steps / 2);
}

TEST(SwitchFaults, AFailedUndoStepIsReportedInTheMessage) {
    TempFolder dir;
    Scenario scenario(dir.path());
    const fs::path moved_aside = dir / "app" / ".quendrel" / "b.ini.old";
    const fs::path last_marker = dir / "app" / ".quendrel" / "gone.absent";
    ScopedFaultyFileOps ops;
    ops->fail_matching(FileOp::Rename, last_marker, EIO);
    ops->fail_matching(FileOp::Rename, moved_aside, EBUSY);

    const auto result = scenario.switch_to_x();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, switch_error_for(last_marker, IoError{EIO}).message +
                                          "\n\nRollback incomplete:\n" + (dir / "app" / "b.ini").string() +
                                          ": The file is currently in use by another program.");
    EXPECT_FALSE(result.error().access_denied);
    // Nothing is lost: the set version that could not be moved back is still there.
    EXPECT_EQ(read_text(moved_aside), "Y b.ini");
}

}  // namespace
}  // namespace quendrel
