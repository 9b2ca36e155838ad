// What a killed or failed switch may leave in a managed folder besides its journal: its lock file
// (killed between removing the journal and letting go of the lock, or failing to lock the managed
// folder it had just made), or the managed folder itself, empty (a first switch undone). The next
// switch of the program clears it, whichever set it goes to, and keeps every backup.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "switch_scenario.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

constexpr Id a_set = 5;

struct Leftover {
    const char* name;
    Id live_set;  // what is live when it is left
    std::function<void(const fs::path& managed)> leave;
};

TEST(Leftovers, TheNextSwitchClearsALockFileAndAnEmptyManagedFolder) {
    switch_context().text_language->choose(UiLanguage::English);
    const Leftover leftovers[] = {
        {"a_lock_file_in_a_managed_folder_made_but_not_locked", default_set,
         [](const fs::path& managed) { write_text(managed / "switch.lock", ""); }},
        {"an_empty_managed_folder", default_set, [](const fs::path& managed) { fs::create_directories(managed); }},
        {"a_lock_file_beside_the_backups", a_set, [](const fs::path& managed) { write_text(managed / "switch.lock", ""); }},
    };
    for (const Leftover& leftover : leftovers) {
        for (const Id next : {default_set, a_set}) {
            SCOPED_TRACE(std::string(leftover.name) + (next == default_set ? ", then Default" : ", then A"));
            for (const auto& entry : fs::directory_iterator(switch_data_folder())) fs::remove_all(entry.path());
            TempFolder dir;
            const fs::path app = dir / "app", managed = app / ".quendrel";
            write_text(app / "a.ini", "original a");
            write_text(dir / "A" / "a.ini", "A a");
            const std::vector<Program> programs{Program{
                program_id,
                "Game",
                {file_target(11, app / "a.ini")},
                {config_set(default_set, "Default", {}), config_set(a_set, "A", {{11, dir / "A" / "a.ini"}})}}};
            keep_config_on_disk(programs);
            State state;
            if (leftover.live_set == a_set) {
                ASSERT_TRUE(activate_in_session(programs, state, program_id, a_set, false));
            }
            const auto backups = fs::exists(managed) ? snapshot(managed) : TreeSnapshot{};
            leftover.leave(managed);

            const auto done = activate_in_session(programs, state, program_id, next, next == leftover.live_set);
            ASSERT_TRUE(done) << done.error().message;
            EXPECT_EQ(read_text(app / "a.ini"), next == a_set ? "A a" : "original a");
            EXPECT_FALSE(fs::exists(managed / "switch.lock"));
            const bool backup_kept = leftover.live_set == a_set || next == a_set;
            EXPECT_EQ(fs::exists(managed), backup_kept);
            if (backup_kept) {
                EXPECT_EQ(read_text(managed / "a.ini.bakbv"), "original a");
            }
            if (!backups.empty()) {
                EXPECT_EQ(snapshot(managed), backups);
            }
        }
    }
}

}  // namespace
}  // namespace quendrel::testing
