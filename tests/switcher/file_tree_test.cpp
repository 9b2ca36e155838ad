#include "switcher/file_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "platform/fake/faulty_file_ops.h"
#include "platform/source_reader.h"
#include "support/real_files.h"
#include "support/temp_folder.h"
#include "switcher/tree_stream.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

// A tree with nested folders, modes, links (relative, absolute, dangling) and special files.
void make_rich_tree(const fs::path& root, const fs::path& outside) {
    write_text(root / "top.ini", "top");
    write_text(root / "a" / "b" / "deep.txt", std::string("deep\0bytes", 10));
    write_text(root / "a" / "readonly.txt", "ro");
    ::chmod((root / "a" / "readonly.txt").c_str(), 0444);
    fs::create_directories(root / "empty");
    write_text(outside / "target.txt", "outside");
    fs::create_symlink("../top.ini", root / "a" / "relative-link");
    fs::create_symlink(outside / "target.txt", root / "absolute-link");
    fs::create_symlink(outside, root / "folder-link");
    fs::create_symlink("nowhere", root / "dangling");
    ::mkfifo((root / "a" / "pipe").c_str(), 0640);
    ::mknod((root / "socket").c_str(), S_IFSOCK | 0600, 0);
    ::chmod((root / "a" / "b").c_str(), 0555);
}

TEST(CopyTree, CopiesEveryEntryAsItIsWithoutFollowingOrOpeningAnything) {
    TempFolder dir;
    make_rich_tree(dir / "source", dir / "outside");
    ASSERT_TRUE(copy_tree(real_files(), dir / "source", dir / "deeper" / "copy"));
    EXPECT_EQ(snapshot(dir / "deeper" / "copy"), snapshot(dir / "source"));
    EXPECT_EQ(snapshot(dir / "outside").size(), 1u);
}

TEST(SourceWalk, ALinkGivenAsTheSourceStandsForWhatItLeadsTo) {
    TempFolder dir;
    write_text(dir / "real.ini", "content");
    make_rich_tree(dir / "real-folder", dir / "outside");
    fs::create_symlink(dir / "real.ini", dir / "file-link");
    fs::create_symlink(dir / "real-folder", dir / "folder-link");

    DirectSourceReader reader(real_files());
    auto walk = reader.walk(dir / "file-link");
    ASSERT_TRUE(walk);
    auto first = first_entry(*walk.value());
    ASSERT_TRUE(first);
    auto folder = real_files().open_folder(dir.path());
    ASSERT_TRUE(folder);
    const InFolder copy{folder.value().get(), "copy.ini"};
    ASSERT_TRUE(stream_entry(real_files(), *walk.value(), first.value(), &copy, nullptr));
    ASSERT_TRUE(copy_tree(real_files(), dir / "folder-link", dir / "copy-folder"));
    EXPECT_EQ(describe_entry(dir / "copy.ini"), describe_entry(dir / "real.ini"));
    EXPECT_EQ(snapshot(dir / "copy-folder"), snapshot(dir / "real-folder"));
}

TEST(CopyTree, RefusesADeviceFile) {
    TempFolder dir;
    write_text(dir / "source" / "a.txt", "a");
    if (::mknod((dir / "source" / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no permission to create a device file here";
    const auto copied = copy_tree(real_files(), dir / "source", dir / "copy");
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.error().code, ENOTSUP);
}

TEST(RemovePath, DeletesReadOnlyTreesButNeverWhatALinkLeadsTo) {
    TempFolder dir;
    make_rich_tree(dir / "tree", dir / "outside");
    ::chmod((dir / "outside" / "target.txt").c_str(), 0444);
    ::chmod((dir / "tree").c_str(), 0555);
    const auto outside_before = snapshot(dir / "outside");

    ASSERT_TRUE(remove_path(real_files(), dir / "tree"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "tree")));
    EXPECT_EQ(snapshot(dir / "outside"), outside_before);
}

// Another process swaps a folder of the tree for a link to a folder outside while the removal walks
// it, at each step of the walk in turn: whatever the step, nothing outside is touched.
TEST(RemovePath, AFolderSwappedForALinkMidwayNeverLeadsTheRemovalOutside) {
    std::size_t steps = 0;
    {
        TempFolder dir;
        make_rich_tree(dir / "tree", dir / "outside");
        FaultyFileOps ops(real_files());
        ASSERT_TRUE(remove_path(ops, dir / "tree"));
        steps = ops.call_count();
    }
    ASSERT_GT(steps, 10u);
    for (std::size_t step = 1; step <= steps; ++step) {
        TempFolder dir;
        make_rich_tree(dir / "tree", dir / "outside");
        write_text(dir / "outside" / "b" / "deep.txt", "not in the tree");
        const auto outside_before = snapshot(dir / "outside");
        FaultyFileOps ops(real_files());
        ops.before_call(step, [&] {
            std::error_code gone;  // past the point where the walk removed it: nothing to swap
            fs::rename(dir / "tree" / "a", dir / "moved", gone);
            if (!gone) fs::create_symlink(dir / "outside", dir / "tree" / "a");
        });
        // Whether the removal fails depends on the step; what matters is the folder outside.
        best_effort(remove_path(ops, dir / "tree"));
        EXPECT_EQ(snapshot(dir / "outside"), outside_before) << "swapped before step " << step;
    }
}

TEST(RemovePath, AMissingPathCountsAsRemovedAndALinkIsRemovedItself) {
    TempFolder dir;
    write_text(dir / "kept.txt", "kept");
    fs::create_symlink(dir / "kept.txt", dir / "link");
    EXPECT_TRUE(remove_path(real_files(), dir / "absent"));
    ASSERT_TRUE(remove_path(real_files(), dir / "link"));
    EXPECT_EQ(read_text(dir / "kept.txt"), "kept");
    EXPECT_FALSE(path_exists(real_files(), dir / "link"));
}

TEST(PathExists, ADanglingLinkExistsAMissingPathDoesNot) {
    TempFolder dir;
    fs::create_symlink("nowhere", dir / "dangling");
    EXPECT_TRUE(path_exists(real_files(), dir / "dangling"));
    EXPECT_FALSE(path_exists(real_files(), dir / "missing"));
}

TEST(FaultyFileOps, FailsTheNthCallOnceAndMatchingCallsAlwaysAndCountsThemAll) {
    TempFolder dir;
    write_text(dir / "a", "a");
    FaultyFileOps ops(real_files());
    ops.fail_call(2, EIO);
    ops.fail_matching(FileOp::Rename, dir / "a", EBUSY);

    EXPECT_TRUE(ops.entry_info(dir / "a").ok());
    EXPECT_EQ(ops.entry_info(dir / "a").error().code, EIO);
    EXPECT_TRUE(ops.entry_info(dir / "a").ok());
    EXPECT_EQ(ops.rename(dir / "a", dir / "b").error().code, EBUSY);
    EXPECT_EQ(ops.rename(dir / "a", dir / "b").error().code, EBUSY);
    EXPECT_EQ(read_text(dir / "a"), "a");
    EXPECT_EQ(ops.call_count(), 5u);
    const auto calls = ops.calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_TRUE(calls[1].failed);
    EXPECT_FALSE(calls[2].failed);
    EXPECT_EQ(calls[3].op, FileOp::Rename);
}

}  // namespace
}  // namespace quendrel::testing
