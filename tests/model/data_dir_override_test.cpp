/*
 * Checks that a relative data folder is resolved against the process's current folder. After the
 * test moves into a temporary folder, a state saved with the data folder "data" lands in
 * data/state.json there and loads back unchanged.
 */
#include <gtest/gtest.h>

#include "model/state_file.h"
#include "platform/fake/fake_termination.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

// --data-dir as the user wrote it: a relative folder follows the current folder.
TEST(DataDirOverride, ARelativeDataFolderFollowsTheCurrentFolder) {
    testing::TempFolder folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const auto files = make_system_file_ops();
    const CoreContext core{system_clock(), *files, testing::unrequested_termination(), "data"};
    const State state{{{1, 2}}, {}};
    ASSERT_TRUE(save_state(core.files, core.data_folder, state));
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / "state.json"));
    auto loaded = load_state(core);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value().state, state);
    // Puts the current folder back for the tests that run after this one in the same process.
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace quendrel
