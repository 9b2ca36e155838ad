/*
 * Checks managed_path, which places a helper file for a target in the hidden .quendrel folder of
 * the target's parent folder, named after the target plus a suffix. It also checks
 * is_in_managed_folder, which matches .quendrel only as a whole path component and with its exact
 * case.
 */
#include "paths/managed_folder.h"

#include <gtest/gtest.h>

namespace quendrel {
namespace {

TEST(ManagedPath, HelperFilesLieInTheHiddenFolderBesideTheTarget) {
    struct Case {
        std::string target;
        std::string_view suffix;
        std::string expected;
    };
    // Trailing and doubled slashes are dropped before the last name is taken, so "/game/profile/"
    // yields "profile". A target just below the root puts the folder at "/.quendrel", and a bare
    // name puts it in a relative ".quendrel".
    const Case cases[] = {
        {"/game/settings.ini", backup_suffix, "/game/.quendrel/settings.ini.bakbv"},
        {"/game/profile", absent_old_suffix, "/game/.quendrel/profile.absent.old"},
        {"/game/profile/", new_suffix, "/game/.quendrel/profile.new"},
        {"/game//settings.ini", backup_suffix, "/game/.quendrel/settings.ini.bakbv"},
        {"/top", backup_old_suffix, "/.quendrel/top.bakbv.old"},
        {"name", old_suffix, ".quendrel/name.old"},
    };
    for (const Case& c : cases) EXPECT_EQ(managed_path(c.target, c.suffix).native(), c.expected) << c.target;
}

TEST(ManagedPath, OnlyAWholeNameMarksTheManagedFolder) {
    EXPECT_TRUE(is_in_managed_folder("/game/.quendrel/x"));
    EXPECT_TRUE(is_in_managed_folder("/game/.quendrel"));
    EXPECT_TRUE(is_in_managed_folder(".quendrel/x"));
    EXPECT_FALSE(is_in_managed_folder("/game/.quendrel2/x"));
    EXPECT_FALSE(is_in_managed_folder("/game/x.quendrel"));
    // Another spelling is another folder on a case-sensitive file system.
    EXPECT_FALSE(is_in_managed_folder("/game/.QUENDREL/x"));
}

}  // namespace
}  // namespace quendrel
