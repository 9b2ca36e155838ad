// Its own program: the override can be set only once per process.
#include <gtest/gtest.h>

#include "model/data_dir.h"
#include "model/state_file.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

TEST(DataDirOverride, FirstOverrideCountsAndARelativeOneFollowsTheCurrentFolder) {
    testing::TempFolder folder;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    set_data_dir_override("data");
    set_data_dir_override("/elsewhere");
    EXPECT_EQ(data_dir(), "data");
    const State state{{{1, 2}}, {}};
    ASSERT_TRUE(save_state(state));
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / "state.json"));
    auto loaded = load_state();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value().state, state);
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace quendrel
