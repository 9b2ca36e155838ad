#include <gtest/gtest.h>

#include "model/state_file.h"
#include "switch_scenario.h"
#include "switcher/switch_journal_file.h"
#include "tree_snapshot.h"

namespace quendrel {
namespace {

using namespace quendrel::testing;

State state_on_disk() {
    auto loaded = load_state();
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded ? loaded.value().state : State{};
}

bool journal_left() {
    auto found = find_journal();
    return !found || found.value().has_value();
}

// The process dies at every step of a switch in turn (the file operations stop there, so nothing of
// the in-memory undo runs); the next start must leave the files exactly as before or exactly as after
// the switch, with state.json saying which.
// Also with folders the user has made read-only: the write permission the switch takes is given back.
struct CrashStart {
    Id set;
    bool read_only;
};

class SwitchCrash : public ::testing::TestWithParam<CrashStart> {};

TEST_P(SwitchCrash, TheNextStartLeavesTheFilesAsBeforeOrAsAfterAndStateJsonSaysWhich) {
    TempFolder reference_dir;
    Scenario reference(reference_dir.path(), GetParam().set, GetParam().read_only);
    std::size_t steps = 0;
    {
        ScopedFaultyFileOps ops;
        const auto done = reference.switch_to_x();
        ASSERT_TRUE(done) << done.error().message;
        steps = ops->call_count();
    }
    const auto after = snapshot(reference_dir.path());
    ASSERT_GT(steps, 50u);

    std::size_t undone = 0, finished = 0;
    for (std::size_t step = 1; step <= steps; ++step) {
        TempFolder dir;
        Scenario scenario(dir.path(), GetParam().set, GetParam().read_only);
        const auto before = snapshot(dir.path());
        const State state_before = state_on_disk();
        ASSERT_EQ(state_before, scenario.state);
        {
            ScopedFaultyFileOps ops;
            ops->cut_power_at(step);
            (void)scenario.switch_to_x();
        }
        const auto started = SwitchSession::open();
        ASSERT_TRUE(started) << "step " << step << ": " << started.error();
        EXPECT_FALSE(journal_left()) << "step " << step;
        const auto tree = snapshot(dir.path());
        if (tree == before) {
            ++undone;
            EXPECT_EQ(state_on_disk(), state_before) << "step " << step;
        } else {
            ++finished;
            EXPECT_EQ(tree, after) << "step " << step;
            EXPECT_EQ(state_on_disk(), reference.state) << "step " << step;
        }
    }
    // Both ends are reached: early cuts are undone, late ones finished.
    EXPECT_GT(undone, steps / 2);
    EXPECT_GT(finished, 0u);
}

INSTANTIATE_TEST_SUITE_P(FromSetAndFromDefault, SwitchCrash,
                         ::testing::Values(CrashStart{y_set, false}, CrashStart{default_set, false},
                                           CrashStart{y_set, true}));

}  // namespace
}  // namespace quendrel
