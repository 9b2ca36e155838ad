#include "switcher/file_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/clock.h"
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

// As root, a removal changes no mode on its way: root needs no write permission to empty a read-only
// folder, and changes the mode of nothing it did not make. A removal cut short leaves every folder of
// the tree as it was.
TEST(RemovePath, RootLendsNoWriteBitOnItsWay) {
    if (::geteuid() != 0) GTEST_SKIP() << "a user's run needs the write bit to empty its read-only folders";
    TempFolder dir;
    make_rich_tree(dir / "tree", dir / "outside");
    ::chmod((dir / "tree").c_str(), 0555);
    const auto before = snapshot(dir.path());
    FaultyFileOps ops(real_files());
    // Within the read-only folders.
    ops.fail_matching(FileOp::RemoveFile, dir / "tree" / "a" / "b" / "deep.txt", EIO);
    EXPECT_FALSE(remove_path(ops, dir / "tree"));
    for (const char* folder : {"tree", "tree/a/b"}) EXPECT_EQ(describe_entry(dir / folder), before.at(folder)) << folder;
}

// What is at the path: the entry itself, and for a folder everything in it.
std::string described(const fs::path& p) {
    std::string text = describe_entry(p);
    if (!fs::is_directory(fs::symlink_status(p))) return text;
    for (const auto& [name, entry] : snapshot(p)) text += "\n" + name + ": " + entry;
    return text;
}

// What a switch made goes only where its proof shows the entry at the name to be that one, looked at
// right before: a folder on the descriptor it is then emptied through. Whatever else is at the name,
// put there between the look and the opening, or put into the folder while it is emptied, stays as it
// is, and the answer names it.
TEST(RemoveMadeEntry, RemovesOnlyWhatItsProofShowsAndNamesWhatStays) {
    enum class Other { None, AtTheName, SwappedOnceLookedAt, PutIntoIt };
    struct Case {
        const char* name;
        bool folder;    // what was made is a tree with a read-only folder, else a file
        bool by_birth;  // proven by its birth since the switch began, where no identity was kept
        Other other;
    };
    const Case cases[] = {
        {"the file made", false, false, Other::None},
        {"the tree made", true, false, Other::None},
        {"a file made since the switch began", false, true, Other::None},
        {"another file at its name", false, false, Other::AtTheName},
        {"another tree at its name", true, false, Other::AtTheName},
        {"a file there from before the switch began", false, true, Other::AtTheName},
        {"another tree swapped in once the name was looked at", true, false, Other::SwappedOnceLookedAt},
        {"a file put into the tree while it was emptied", true, false, Other::PutIntoIt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const fs::path entry = dir / "managed" / "entry", other = dir / "other";
        const auto make = [&](const fs::path& at, const std::string& text) {
            if (!c.folder) return write_text(at, text);
            write_text(at / "inner" / "a.txt", text);
            ::chmod((at / "inner").c_str(), 0555);
        };
        make(other, "another's");
        const std::string others = described(other);
        // Born well before the switch began, by more than a file system's clock lags behind.
        if (c.by_birth) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::int64_t begun = system_clock().record_time_ns();
        make(entry, "made");
        auto managed = real_files().open_folder(dir / "managed");
        ASSERT_TRUE(managed);
        const auto made = real_files().entry_info(*managed.value(), "entry");
        ASSERT_TRUE(made);
        const MadeProof proof = c.by_birth ? MadeProof{{}, begun} : MadeProof{identity_of(made.value())};
        const auto swap = [&] {
            fs::rename(entry, dir / "made-aside");
            fs::rename(other, entry);
        };
        FaultyFileOps ops(real_files());
        if (c.other == Other::AtTheName) swap();
        if (c.other == Other::SwappedOnceLookedAt) ops.before_matching(FileOp::OpenFolder, entry, swap);
        if (c.other == Other::PutIntoIt)
            ops.before_matching(FileOp::RemoveEmptyFolder, entry, [&] { write_text(entry / "put.txt", "put"); });

        const auto removed = remove_made_entry(ops, *managed.value(), "entry", proof);
        ASSERT_TRUE(removed) << removed.error().code;
        if (c.other == Other::None) {
            EXPECT_EQ(removed.value(), std::nullopt);
            EXPECT_FALSE(fs::exists(fs::symlink_status(entry)));
            continue;
        }
        EXPECT_EQ(removed.value(), std::optional(entry));
        if (c.other == Other::PutIntoIt) {
            EXPECT_EQ(read_text(entry / "put.txt"), "put");
        } else {
            EXPECT_EQ(described(entry), others);
        }
    }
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
