// A switch killed, and its file system mounted again under another device number before the next
// start (another disk order at boot, a USB disk, LVM): the start still knows the copies the switch
// staged and the folders it lent write permission to, with or without birth times on that file
// system, and settles the switch as it would have without the remount: the files wholly as before or
// wholly as after, state.json saying which, the user's read-only folders read-only again, no journal
// left or kept aside.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "model/state_file.h"
#include "support/case_name.h"
#include "support/loop_mount.h"
#include "switch_scenario.h"
#include "switcher/switch_journal_file.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

struct FileSystemKind {
    const char* name;
    std::vector<std::string> mkfs_options;
};

// Where the switch from set Y to set X is killed: at the first call of `op` on `path`, below the
// Scenario's folder.
struct KillPoint {
    const char* name;
    FileOp op;
    const char* path;
};

const KillPoint kill_points[] = {
    {"before_the_first_swap", FileOp::Exchange, "app/.quendrel/a.ini.new"},
    {"a_file_swapped_into_place", FileOp::Rename, "app/.quendrel/a.ini.new"},
    {"a_set_version_swapped_for_another", FileOp::Rename, "app/.quendrel/b.ini.new"},
    {"a_read_only_folder_swapped_into_place", FileOp::Rename, "app/.quendrel/prof.new"},
    {"placed_and_clearing", FileOp::RemoveFile, "app/.quendrel/b.ini.old"},
};

// A journal where the journals are, or one kept aside beside the data files.
bool journal_there() {
    auto found = find_journal(switch_context());
    return !found || found.value().has_value();
}

bool journal_kept_aside() {
    for (const auto& entry : fs::directory_iterator(switch_data_folder())) {
        if (entry.path().filename().native().find(".broken-") != std::string::npos) return true;
    }
    return false;
}

std::uint32_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class Remount : public ::testing::TestWithParam<FileSystemKind> {
protected:
    void SetUp() override {
        switch_context().text_language->choose(UiLanguage::English);
        for (const auto& entry : fs::directory_iterator(switch_data_folder())) fs::remove_all(entry.path());
    }
};

TEST_P(Remount, AKilledSwitchIsSettledAsWithoutTheRemount) {
    LoopMount disk(GetParam().mkfs_options);
    if (const auto why = disk.unavailable()) GTEST_SKIP() << *why;

    TempFolder reference_dir;
    Scenario reference(reference_dir.path(), y_set, true);
    ASSERT_TRUE(reference.switch_to_x());
    const auto after = snapshot(reference_dir.path());

    for (const KillPoint& kill : kill_points) {
        const TempFolder dir(disk.path());
        Scenario scenario(dir.path(), y_set, true);
        const State state_before = scenario.state;
        const auto before = snapshot(dir.path());
        const std::uint32_t read_only = mode_of(dir / "app");
        {
            FaultyContext ops(switch_context());
            ops->before_matching(kill.op, dir / kill.path, [&ops] { ops->stop_at(1); });
            (void)scenario.switch_to_x(ops.core());
        }
        ASSERT_TRUE(journal_there()) << kill.name;
        const std::uint64_t device = disk.device();
        ASSERT_TRUE(disk.mount_under_another_device()) << kill.name << ": " << disk.unavailable().value_or("");
        ASSERT_NE(disk.device(), device);

        const auto started = SwitchSession::open(switch_context());
        ASSERT_TRUE(started) << kill.name << ": " << started.error();
        const auto now = snapshot(dir.path());
        const bool finished = now == after;
        EXPECT_TRUE(finished || now == before) << kill.name;
        const auto state = load_state(switch_context());
        ASSERT_TRUE(state) << state.error();
        EXPECT_EQ(state.value().state, finished ? reference.state : state_before) << kill.name;
        EXPECT_EQ(mode_of(dir / "app"), read_only) << kill.name;
        EXPECT_FALSE(journal_there()) << kill.name;
        EXPECT_FALSE(journal_kept_aside()) << kill.name;
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, Remount,
                         ::testing::Values(FileSystemKind{"with_birth_times", {}},
                                           FileSystemKind{"without_birth_times", {"-I", "128"}}),
                         case_name);

}  // namespace
}  // namespace quendrel::testing
