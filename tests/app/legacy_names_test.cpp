/*
 * Tests the renaming of legacy-named folders. One renaming moves a managed folder beside targets
 * from .brisvane to .quendrel, and another moves a Brisvane data folder to Quendrel. Each test
 * builds a CoreContext over the real system file operations inside a TempFolder, calls one
 * migration function, and then checks what is on disk. The two ownership tests set owners and
 * modes with chown and chmod, so they run only as root and skip otherwise.
 */
#include "app/legacy_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>


#include "platform/core_context.h"
#include "platform/fake/fake_termination.h"
#include "support/local_users.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;
namespace fs = std::filesystem;

// Each folder is looked at once, however many targets it holds; a current managed folder is never
// replaced by an old one.
TEST(LegacyNames, EachTargetsFolderGetsItsManagedFolderUnderTheCurrentName) {
    TempFolder dir;
    write_text(dir / "shared" / ".brisvane" / "a.ini.bakbv", "a's original");
    write_text(dir / "alone" / ".brisvane" / "c.ini.bakbv", "c's original");
    write_text(dir / "both" / ".brisvane" / "d.ini.bakbv", "old d");
    write_text(dir / "both" / ".quendrel" / "d.ini.bakbv", "current d");
    // Builds a File target whose live path sits in a chosen folder, so the folder that holds it is
    // the one whose legacy managed folder is migrated.
    const auto target = [&](Id id, const fs::path& live) { return Target{id, live.native(), TargetKind::File}; };
    // "shared" holds a.ini and b.ini from One and e.ini from Two, so three targets in two programs
    // lead to one legacy folder, which must still end up moved exactly once.
    const std::vector<Program> programs = {
        {1, "One", {target(2, dir / "shared" / "a.ini"), target(3, dir / "shared" / "b.ini")}, {}},
        {4, "Two", {target(5, dir / "alone" / "c.ini"), target(6, dir / "both" / "d.ini"),
                    target(7, dir / "shared" / "e.ini")}, {}},
    };
    const auto files = make_system_file_ops();
    const CoreContext core{.clock = system_clock(),
                           .files = *files,
                           .termination = testing::unrequested_termination(),
                           .data_folder = dir / "data",
                           .folders = UserFolders{{{"XDG_CONFIG_HOME", (dir / "config").string()}}, ""}};
    migrate_legacy_names(core, programs);
    EXPECT_EQ(read_text(dir / "shared" / ".quendrel" / "a.ini.bakbv"), "a's original");
    EXPECT_FALSE(fs::exists(dir / "shared" / ".brisvane"));
    EXPECT_EQ(read_text(dir / "alone" / ".quendrel" / "c.ini.bakbv"), "c's original");
    EXPECT_FALSE(fs::exists(dir / "alone" / ".brisvane"));
    // In "both" the current folder keeps its own backup, and the old folder is left in place with
    // its content intact rather than merged or deleted.
    EXPECT_EQ(read_text(dir / "both" / ".quendrel" / "d.ini.bakbv"), "current d");
    EXPECT_EQ(read_text(dir / "both" / ".brisvane" / "d.ini.bakbv"), "old d");
}

// Whoever runs (here root, for a user as an elevated run works), the legacy folder that moves is the
// user's own, or root's in a folder of root's, and only where a switch would work: another user's
// folder, and any folder in another user's folder or in one that others may write, stays as it is.
TEST(LegacyNames, OnlyTheUsersOwnLegacyFolderMovesAndOnlyWhereASwitchWouldWork) {
    if (::geteuid() != 0) GTEST_SKIP() << "other users' folders are made as root";
    using testing::nobody;
    using testing::nogroup;
    using testing::other_user;
    // folder_owner and folder_mode describe the folder that holds the target, and legacy_owner is
    // the owner of its .brisvane; moves is what the case expects.
    struct Case {
        std::string name;
        uid_t folder_owner;
        mode_t folder_mode;
        uid_t legacy_owner;
        bool moves;
    };
    const Case cases[] = {
        {"the user's folder, the user's legacy folder", nobody, 0755, nobody, true},
        {"root's folder, root's legacy folder", 0, 0755, 0, true},
        {"a sticky folder of root's, the user's legacy folder", 0, 01777, nobody, true},
        {"a sticky folder of root's, another user's legacy folder", 0, 01777, other_user, false},
        {"a sticky folder of root's, root's legacy folder", 0, 01777, 0, false},
        {"another user's folder, the user's legacy folder", other_user, 0755, nobody, false},
        {"another user's folder, that user's legacy folder", other_user, 0755, other_user, false},
        {"the user's folder, another user's legacy folder", nobody, 0755, other_user, false},
        {"the user's folder, root's legacy folder", nobody, 0755, 0, false},
        {"a folder every user can write, not sticky", 0, 0777, nobody, false},
    };
    // Each case gets a fresh TempFolder, so no folder moved or left by one case is seen by the
    // next.
    for (const Case& c : cases) {
        TempFolder dir;
        const fs::path folder = dir / "app";
        write_text(folder / ".brisvane" / "a.ini.bakbv", "a's original");
        // write_text creates the files as root, so the legacy folder and then its parent are
        // handed to the owners the case names before the mode is set.
        ASSERT_EQ(::chown((folder / ".brisvane").c_str(), c.legacy_owner, nogroup), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folder_owner, nogroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
        const std::vector<Program> programs = {
            {1, "One", {Target{2, (folder / "a.ini").native(), TargetKind::File}}, {}}};
        const auto files = make_system_file_ops(CreatedEntryOwner::FolderOwner);
        const CoreContext core{.clock = system_clock(),
                               .files = *files,
                               .termination = testing::unrequested_termination(),
                               .data_folder = dir / "data",
                               .identity = {.user = nobody, .may_give_files_away = true}};
        // Only the managed-folder step runs here; the data folder under dir / "data" is not part
        // of what is checked.
        migrate_legacy_managed_folders(core, programs);
        EXPECT_EQ(fs::exists(folder / ".quendrel"), c.moves) << c.name;
        EXPECT_EQ(fs::exists(folder / ".brisvane"), !c.moves) << c.name;
        // Whichever name the folder ends up under, its owner must still be legacy_owner: a move
        // run as root must not hand the folder to root.
        struct stat legacy {};
        ASSERT_EQ(::stat((folder / (c.moves ? ".quendrel" : ".brisvane")).c_str(), &legacy), 0) << c.name;
        EXPECT_EQ(legacy.st_uid, c.legacy_owner) << c.name;
    }
}

// The legacy data folder moves only when it is the user's.
TEST(LegacyNames, OnlyTheUsersOwnLegacyDataFolderMoves) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's folder is made as root";
    // nobody is the identity's user, so only the first pass should move the folder; other_user
    // stands for a folder that belongs to someone else.
    for (const uid_t owner : {testing::nobody, testing::other_user}) {
        TempFolder dir;
        write_text(dir / "config" / "Brisvane" / "config.json", "{}");
        ASSERT_EQ(::chown((dir / "config" / "Brisvane").c_str(), owner, testing::nogroup), 0);
        const auto files = make_system_file_ops();
        // data_folder names config/Quendrel, and the legacy config/Brisvane lies beside it, which
        // is where the migration looks.
        const CoreContext core{.clock = system_clock(),
                               .files = *files,
                               .termination = testing::unrequested_termination(),
                               .data_folder = dir / "config" / "Quendrel",
                               .identity = {.user = testing::nobody}};
        migrate_legacy_data_folder(core);
        // For owner nobody, Quendrel exists and Brisvane is gone; for other_user, Quendrel is
        // absent and Brisvane stays.
        EXPECT_EQ(fs::exists(dir / "config" / "Quendrel"), owner == testing::nobody) << owner;
        EXPECT_EQ(fs::exists(dir / "config" / "Brisvane"), owner != testing::nobody) << owner;
    }
}

}  // namespace
}  // namespace quendrel
