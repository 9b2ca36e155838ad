/*
 * Checks path comparison and display. paths_equal and paths_overlap compare bytes after dropping
 * repeated and trailing slashes, with case kept; two paths overlap when they are equal or one lies
 * inside the other by whole components. display_parent gives a path's parent in stored form, with
 * user folders written as references, and display_file_name gives the last name as UTF-8.
 */
#include "paths/path_compare.h"

#include <gtest/gtest.h>

#include "paths/path_display.h"
#include "platform/user_folders.h"

namespace quendrel {
namespace {

// Each pair is checked in both orders, since equality and overlap must not depend on which path
// comes first.
struct PairCase {
    std::string a;
    std::string b;
    bool equal;
    bool overlap;
};

TEST(PathCompare, EqualityAndOverlap) {
    // "/games" and "/gamesold" share bytes but no whole component, so they do not overlap. A name
    // with an invalid byte never equals its spelling with the replacement character.
    const PairCase cases[] = {
        {"/games", "/games/", true, true},
        {"/games//", "/games", true, true},
        {"/games", "/Games", false, false},
        {"/games", "/games/save", false, true},
        {"/games/save/x", "/games", false, true},
        {"/games", "/gamesold", false, false},
        {"/", "/anything", false, true},
        {"/", "//", true, true},
        {"a\\b", "a", false, false},  // a backslash is part of a name here
        // Names that are not UTF-8 are told apart by their bytes, as the file system tells them.
        {"/a\xff", "/a\xfe", false, false},
        {"/a\xff/", "/a\xff", true, true},
        {"/a\xff", "/a\xff/b", false, true},
        {"/a\xff", "/a\xef\xbf\xbd", false, false},
    };
    for (const PairCase& c : cases) {
        EXPECT_EQ(paths_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(paths_equal(c.b, c.a), c.equal) << c.b << " vs " << c.a;
        EXPECT_EQ(paths_overlap(c.a, c.b), c.overlap) << c.a << " vs " << c.b;
        EXPECT_EQ(paths_overlap(c.b, c.a), c.overlap) << c.b << " vs " << c.a;
    }
}

TEST(PathCompare, NormalFormKeepsTheRootAndTheBytes) {
    EXPECT_EQ(normalize_for_compare("/"), "/");
    EXPECT_EQ(normalize_for_compare("/a/b//"), "/a/b");
    EXPECT_EQ(normalize_for_compare("/a\xff"), "/a\xff");
}

TEST(PathDisplay, ParentInStoredFormAndLastName) {
    // Only HOME is set and the account home is empty, so the unset XDG config folder stands for
    // /home/ann/.config and the parent is written with its reference.
    const UserFolders user{{{"HOME", "/home/ann"}}, ""};
    EXPECT_EQ(display_parent(user, "/home/ann/.config/game/a.ini"), "%XDG_CONFIG_HOME%/game");
    EXPECT_EQ(display_parent(user, "/opt/game/"), "/opt");
    EXPECT_EQ(display_parent(user, "/a"), "/");
    // The root and a bare relative name have no parent, so both give an empty text.
    EXPECT_EQ(display_parent(user, "/"), "");
    EXPECT_EQ(display_parent(user, "a.ini"), "");
    EXPECT_EQ(display_file_name("/opt/game/a.ini"), "a.ini");
    EXPECT_EQ(display_file_name("/opt/game/"), "game");
    // An invalid byte in the name is shown as the replacement character; ".." and the root have no
    // name of their own.
    EXPECT_EQ(display_file_name("/opt/\xff"), "\xEF\xBF\xBD");
    EXPECT_EQ(display_file_name("/"), "");
    EXPECT_EQ(display_file_name("/opt/.."), "");
}

}  // namespace
}  // namespace quendrel
