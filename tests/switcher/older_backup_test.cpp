// A switch away from the originals drops the earlier backup as outdated only when it holds the live
// original; one that differs (the recorded active set was wrong) may be the user's only copy and is kept.
// The comparison runs beside the staging.

#include <gtest/gtest.h>

#include <string>

#include "model/state_file.h"
#include "paths/managed_folder.h"
#include "platform/fake/faulty_context.h"
#include "support/running_threads.h"
#include "support/temp_folder.h"
#include "switching.h"
#include "switcher/switch_journal_file.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

// A folder target whose original is live and whose backup from an earlier switch is still there.
struct OlderBackup {
    explicit OlderBackup(const fs::path& root, const std::string& backup_text) : root(root) {
        write_text(live / "prefs" / "a.txt", "original");
        fs::create_symlink("prefs/a.txt", live / "link");
        fs::create_directories(live / "empty");
        write_text(backup / "prefs" / "a.txt", backup_text);
        fs::create_symlink("prefs/a.txt", backup / "link");
        fs::create_directories(backup / "empty");
        write_text(version / "v.txt", "version");
        keep_config_on_disk(programs);
    }
    Result<SwitchOutcome, SwitchError> switch_to_version(const CoreContext& core = switch_context()) {
        return switch_items({{live, std::nullopt, version, 5, TargetKind::Folder, false}}, state,
                            StateChange{1, 3, "Game", "Version"}, programs, core);
    }

    fs::path root;
    fs::path live = root / "app" / "profile";
    fs::path backup = root / "app" / ".quendrel" / "profile.bakbv";
    fs::path kept = root / "app" / ".quendrel" / "profile.bakbv-2";
    fs::path version = root / "sets" / "profile";
    std::vector<Program> programs{{1, "Game", {{5, live.string(), TargetKind::Folder}},
                                   {{2, "Default", std::nullopt, {}}, {3, "Version", std::nullopt, {{5, version.string()}}}}}};
    State state;
};

TEST(OlderBackup, IsDroppedWhenItHoldsTheOriginalAndKeptWithANoteWhenNot) {
    for (const std::string backup_text : {"original", "older original"}) {
        TempFolder dir;
        OlderBackup target(dir.path(), backup_text);
        const auto original = snapshot(target.live);
        const auto older = snapshot(target.backup);
        const std::size_t threads = running_threads();

        const auto done = target.switch_to_version();
        ASSERT_TRUE(done) << done.error().message;
        EXPECT_EQ(snapshot(target.live), snapshot(target.version));
        EXPECT_EQ(snapshot(target.backup), original);
        EXPECT_TRUE(threads_drop_to(threads));
        if (backup_text == "original") {
            EXPECT_FALSE(fs::exists(target.kept));
            EXPECT_TRUE(done.value().notes.empty());
        } else {
            EXPECT_EQ(snapshot(target.kept), older);
            EXPECT_EQ(done.value().notes, std::vector<std::string>{"The earlier backup of " + target.live.string() +
                                                                    " was kept as " + target.kept.string() + "."});
        }
    }
}

// The plan that keeps the earlier backup is journaled before anything is placed: a power cut at any
// step leaves, after the next start, the files as before or as after, and the earlier backup never lost.
TEST(OlderBackup, ThatDiffersSurvivesAPowerCutAtEveryStep) {
    TempFolder reference_dir;
    OlderBackup reference(reference_dir.path(), "older original");
    std::size_t steps = 0;
    {
        FaultyContext ops(switch_context());
        const auto done = reference.switch_to_version(ops.core());
        ASSERT_TRUE(done) << done.error().message;
        steps = ops->call_count();
    }
    const auto after = snapshot(reference_dir.path());

    std::size_t undone = 0, finished = 0;
    for (std::size_t step = 1; step <= steps; ++step) {
        TempFolder dir;
        OlderBackup target(dir.path(), "older original");
        const auto before = snapshot(dir.path());
        {
            FaultyContext ops(switch_context());
            ops->cut_power_at(step);
            (void)target.switch_to_version(ops.core());
        }
        const auto started = SwitchSession::open(switch_context());
        ASSERT_TRUE(started) << "step " << step << ": " << started.error();
        const auto tree = snapshot(dir.path());
        if (tree == before) {
            ++undone;
        } else {
            ++finished;
            EXPECT_EQ(tree, after) << "step " << step;
        }
    }
    EXPECT_GT(undone, 0u);
    EXPECT_GT(finished, 0u);
}

// A failure after the staging, with the comparison still at work, puts everything back and leaves no
// thread behind.
TEST(OlderBackup, AFailedSwitchPutsEverythingBackWhileTheComparisonRuns) {
    TempFolder dir;
    OlderBackup target(dir.path(), "older original");
    const auto before = snapshot(dir.path());
    const std::size_t threads = running_threads();
    FaultyContext ops(switch_context());
    ops->fail_matching(FileOp::Exchange, managed_path(target.live, new_suffix), EIO);
    ASSERT_FALSE(target.switch_to_version(ops.core()));
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_TRUE(threads_drop_to(threads));
}

}  // namespace
}  // namespace quendrel::testing
