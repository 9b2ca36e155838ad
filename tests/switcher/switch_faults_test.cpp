#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "paths/io_error.h"
#include "paths/managed_folder.h"
#include "platform/fake/faulty_context.h"
#include "support/temp_folder.h"
#include "switching.h"
#include "switcher/activate_set.h"
#include "switcher/switch_error.h"
#include "switcher/switch_journal_file.h"
#include "switch_scenario.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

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

// A write permission that could not be given back is told; the next start tries again.
bool mode_left(const Result<SwitchOutcome, SwitchError>& result) {
    const std::string said = "could not be made read-only again";
    if (!result) return result.error().message.find(said) != std::string::npos;
    return std::ranges::any_of(result.value().notes,
                               [&](const std::string& note) { return note.find(said) != std::string::npos; });
}

// Also with folders the user has made read-only, whose write permission the switch takes for the moment.
class SwitchFaultSweep : public ::testing::TestWithParam<bool> {};

TEST_P(SwitchFaultSweep, AFailureAtAnyStepLeavesEveryFileAndTheStateAsTheyWere) {
    const bool read_only = GetParam();
    TempFolder reference_dir;
    Scenario reference(reference_dir.path(), y_set, read_only);
    std::size_t steps = 0;
    {
        FaultyContext ops(switch_context());
        const auto done = reference.switch_to_x(ops.core());
        ASSERT_TRUE(done) << done.error().message;
        steps = ops->call_count();
    }
    const auto reference_tree = snapshot(reference_dir.path());
    ASSERT_GT(steps, 50u);

    std::size_t failed_switches = 0;
    for (std::size_t step = 1; step <= steps; ++step) {
        TempFolder dir;
        SCOPED_TRACE("step " + std::to_string(step));
        Scenario scenario(dir.path(), y_set, read_only);
        const auto before = snapshot(dir.path());
        const State state_before = scenario.state;
        FaultyContext ops(switch_context());
        ops->fail_call(step, EIO);
        const auto result = scenario.switch_to_x(ops.core());
        const auto check = [&] {
            if (!result) {
                EXPECT_EQ(snapshot(dir.path()), before) << "step " << step << ": " << result.error().message;
                EXPECT_EQ(scenario.state, state_before) << "step " << step;
                if (!mode_left(result)) {
                    EXPECT_EQ(result.error().message.find("Rollback"), std::string::npos) << result.error().message;
                }
            } else {
                expect_same_apart_from_leftovers(reference_tree, snapshot(dir.path()));
                EXPECT_EQ(scenario.state.active, reference.state.active) << "step " << step;
                for (const auto& [target, hash] : scenario.state.applied)
                    EXPECT_EQ(reference.state.applied.at(target), hash) << "step " << step;
            }
        };
        if (!result) ++failed_switches;
        // A switch that state.json could not record, or whose clearing afterwards could not give back
        // a write permission, is finished by the next start, which also gives back the write permission.
        const auto journal = find_journal(switch_context());
        const bool journal_kept = !journal || journal.value().has_value();
        const bool settled_later = mode_left(result) || (result && result.value().state_save_error) || journal_kept;
        if (!settled_later) check();
        // What a failed step left for the next start (a journal it could not remove) is settled.
        const auto next_start = SwitchSession::open(switch_context());
        EXPECT_TRUE(next_start) << "step " << step << ": " << next_start.error();
        if (settled_later) check();
    }
    // Most steps come before the switch is complete; only clean-up and fingerprints may fail harmlessly.
    EXPECT_GT(failed_switches, steps / 2);
}

INSTANTIATE_TEST_SUITE_P(WritableAndReadOnly, SwitchFaultSweep, ::testing::Bool());

TEST(SwitchFaults, AFailedUndoStepIsReportedInTheMessage) {
    TempFolder dir;
    Scenario scenario(dir.path());
    const fs::path moved_aside = dir / "app" / ".quendrel" / "b.ini.old";
    const fs::path last_marker = dir / "app" / ".quendrel" / "gone.absent";
    FaultyContext ops(switch_context());
    ops->fail_matching(FileOp::Rename, last_marker, EIO);
    ops->fail_matching(FileOp::Rename, moved_aside, EBUSY);

    const auto result = scenario.switch_to_x(ops.core());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, switch_error_for(UiLanguage::English, last_marker, IoError{EIO}).message +
                                          "\n\nRollback incomplete:\n" + (dir / "app" / "b.ini").string() +
                                          ": The file is currently in use by another program.");
    EXPECT_FALSE(result.error().access_denied);
    // Nothing is lost: the set version that could not be moved back is still there.
    EXPECT_EQ(read_text(moved_aside), "Y b.ini");
}

// A target whose original is missing, with a name that leaves room for the names of its copy and
// backup but not for its marker: making the marker fails, and the switch is undone. Nothing of it is
// there to take back, and the message says only why it failed.
TEST(SwitchFaults, AMarkerWhoseNameIsTooLongIsRolledBackWhollyAndSaysSo) {
    switch_context().text_language->choose(UiLanguage::English);
    for (const auto& entry : fs::directory_iterator(switch_data_folder())) fs::remove_all(entry.path());
    TempFolder dir;
    const fs::path live = dir / "app" / std::string(249, 'n');
    const std::vector<Program> programs = one_file_game(dir.path(), live);
    State state;
    const auto before = snapshot(dir.path());

    const auto result = activate_in_session(programs, state, program_id, x_set, false);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message,
              switch_error_for(UiLanguage::English, managed_path(live, absent_suffix), IoError{ENAMETOOLONG}).message);
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_EQ(state, State{});
    EXPECT_FALSE(journal_left());
}

}  // namespace
}  // namespace quendrel::testing
