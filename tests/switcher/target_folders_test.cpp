// The held folders of a switch found by the text of a path: the folder it lies in and its name there.

#include "switcher/target_folders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "platform/ownership.h"
#include "support/real_files.h"
#include "support/temp_folder.h"
#include "switcher/trusted_walk.h"

namespace quendrel {
namespace {

using namespace quendrel::testing;
namespace fs = std::filesystem;

// What is at the path itself, looked up by the path as a whole.
Identity identity_at(const std::string& p) {
    const auto info = real_files().entry_info(p);
    EXPECT_TRUE(info && info.value().type != EntryType::Missing) << p;
    return info ? identity(info.value()) : Identity{};
}

class HeldFolders : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "held" / "sub");
        fs::create_directories(dir / "other");
        for (const char* name : {"archive.tar.gz", "...", "a b.conf", "\xff\xfe.conf", "twice.conf"})
            std::ofstream(dir / "held" / name) << name;
        std::ofstream(dir / "other" / "x") << "x";
        for (const fs::path& folder : {dir / "held", dir / "gone" / "deeper", fs::path("/")})
            ASSERT_TRUE(folders.reach(folder)) << folder;
    }

    TempFolder dir;
    TargetFolders folders{real_files(), acting_user_id(), UiLanguage::English};
};

// Each path is found as the entry it names: a wrong split finds another entry or none.
TEST_F(HeldFolders, LocateFindsTheEntryThePathNames) {
    const std::string held = (dir / "held").native();
    const std::string top = std::next(dir.path().begin())->native();  // the temporary folder's first name
    struct Case {
        std::string path;
        std::string name;
    };
    const Case cases[] = {
        {held + "/archive.tar.gz", "archive.tar.gz"},
        {held + "/...", "..."},
        {held + "/a b.conf", "a b.conf"},
        {held + "/\xff\xfe.conf", "\xff\xfe.conf"},
        {held + "//twice.conf", "twice.conf"},
        {held + "/sub/", "sub"},
        {"/" + top, top},  // a child of the root
    };
    for (const Case& c : cases) {
        const auto found = folders.locate(c.path);
        ASSERT_TRUE(found) << c.path << ": " << found.error().code;
        EXPECT_EQ(found.value().name, c.name) << c.path;
        const auto info = folders.ops().entry_info(*found.value().folder, found.value().name);
        ASSERT_TRUE(info) << c.path;
        EXPECT_EQ(identity(info.value()), identity_at(c.path)) << c.path;
        const auto same = folders.entry_info(c.path);
        ASSERT_TRUE(same) << c.path;
        EXPECT_EQ(identity(same.value()), identity_at(c.path)) << c.path;
    }
}

TEST_F(HeldFolders, PathsNamingNoHeldFolderAreRefused) {
    struct Case {
        std::string path;
        int error;
    };
    const Case cases[] = {
        {"held/archive.tar.gz", EINVAL},  // relative
        {(dir / "held" / "..").native(), EINVAL},
        {(dir / "held" / ".").native(), EINVAL},
        {"/", EINVAL},
        {"", EINVAL},
        {(dir / "other" / "x").native(), EXDEV},  // a folder that was never reached
        {(dir / "gone" / "x").native(), ENOENT},
        {(dir / "gone" / "deeper" / "x").native(), ENOENT},
    };
    for (const Case& c : cases) {
        const auto found = folders.locate(c.path);
        ASSERT_FALSE(found) << c.path;
        EXPECT_EQ(found.error().code, c.error) << c.path;
        // What lies in a missing folder is missing; any other refusal stays one.
        const auto info = folders.entry_info(c.path);
        if (c.error == ENOENT) {
            ASSERT_TRUE(info) << c.path;
            EXPECT_EQ(info.value().type, EntryType::Missing) << c.path;
        } else {
            ASSERT_FALSE(info) << c.path;
            EXPECT_EQ(info.error().code, c.error) << c.path;
        }
    }
}

TEST_F(HeldFolders, MissingFoldersAreListedDownFromTheFirstThatIsMissing) {
    const std::vector<fs::path> expected{dir / "gone", dir / "gone" / "deeper"};
    EXPECT_EQ(folders.missing_down_to((dir / "gone" / "deeper").native()), expected);
    EXPECT_EQ(folders.existing_above(dir / "gone" / "deeper"), folders.held(dir.path().native()));
    EXPECT_TRUE(folders.missing_down_to(dir / "held").empty());
}

TEST_F(HeldFolders, RenameMovesBetweenHeldFoldersWhateverTheCallerHoldsThePathIn) {
    const std::string from = (dir / "held" / "a b.conf").native();
    const fs::path to = dir / "held" / "sub" / "moved";
    ASSERT_TRUE(folders.reach(dir / "held" / "sub"));
    const Identity moved = identity_at(from);
    ASSERT_TRUE(folders.rename(from, to));
    EXPECT_EQ(identity_at(to.native()), moved);
    EXPECT_FALSE(fs::exists(from));
    const auto refused = folders.rename(to, dir / "other" / "y");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EXDEV);
    EXPECT_TRUE(fs::exists(to));
}

}  // namespace
}  // namespace quendrel
