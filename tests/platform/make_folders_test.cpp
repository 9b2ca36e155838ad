/*
 * Checks make_folders against real files, each case in a fresh temporary folder. A table test
 * arranges a tree, asks for a folder, and expects either a directory there afterwards or the errno
 * make_folders reports. Another test checks that a link to a folder is followed rather than
 * replaced. A third uses FaultyFileOps to make the folder just before make_folders' own
 * make-folder step on it, so that losing this race still counts as success.
 */
#include "platform/make_folders.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/fake/faulty_file_ops.h"
#include "support/real_files.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

using testing::TempFolder;
using testing::write_text;
namespace fs = std::filesystem;

TEST(MakeFoldersTest, MakesWhatIsMissingAndKeepsWhatIsThere) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& root)> arrange;
        const char* folder;
        // 0 expects success and a directory at the path; otherwise the errno that make_folders
        // must return.
        int error;  // 0: made or already a folder
    };
    const Case cases[] = {
        {"a missing chain", [](const fs::path&) {}, "a/b/c", 0},
        {"an existing folder", [](const fs::path& root) { fs::create_directories(root / "a/b"); }, "a/b", 0},
        {"a link to a folder", [](const fs::path& root) {
             fs::create_directory(root / "kept");
             // The link stands where the first folder of "a/b" goes, so "b" has to be made inside
             // "kept" through it.
             fs::create_directory_symlink(root / "kept", root / "a");
         }, "a/b", 0},
        {"a file in its place", [](const fs::path& root) { write_text(root / "a", "mine"); }, "a", ENOTDIR},
        {"a file in a parent's place", [](const fs::path& root) { write_text(root / "a", "mine"); }, "a/b", ENOTDIR},
        {"a dangling link in its place", [](const fs::path& root) { fs::create_symlink(root / "gone", root / "a"); },
         "a", EEXIST},
    };
    for (const Case& c : cases) {
        // A fresh temporary folder per case keeps one case's arrangement out of the next.
        TempFolder root;
        c.arrange(root.path());
        IoStatus made = make_folders(testing::real_files(), root / c.folder);
        if (c.error == 0) {
            ASSERT_TRUE(made.ok()) << c.name << ": error " << made.error().code;
            EXPECT_TRUE(fs::is_directory(root / c.folder)) << c.name;
        } else {
            ASSERT_FALSE(made.ok()) << c.name;
            EXPECT_EQ(made.error().code, c.error) << c.name;
        }
    }
}

TEST(MakeFoldersTest, ALinkToAFolderStaysALink) {
    TempFolder root;
    fs::create_directory(root / "kept");
    fs::create_directory_symlink(root / "kept", root / "config");
    ASSERT_TRUE(make_folders(testing::real_files(), root / "config" / "quendrel").ok());
    // The link itself survives; the new folder lands in its target.
    EXPECT_TRUE(fs::is_symlink(root / "config"));
    EXPECT_TRUE(fs::is_directory(root / "kept" / "quendrel"));
}

TEST(MakeFoldersTest, AFolderMadeMeanwhileByAnotherProcessIsNoError) {
    TempFolder root;
    testing::FaultyFileOps files(testing::real_files());
    // The hook fires before make_folders makes root/a, so its own step meets an existing folder.
    files.before_matching(testing::FileOp::MakeFolder, root / "a", [&] { fs::create_directory(root / "a"); });
    EXPECT_TRUE(make_folders(files, root / "a").ok());
    EXPECT_TRUE(fs::is_directory(root / "a"));
}

}  // namespace
}  // namespace quendrel
