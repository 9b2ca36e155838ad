#include "platform/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/ownership.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;

TEST(SystemFileOps, CopyReplacesAFileAndKeepsItsModeAndBytes) {
    TempFolder dir;
    write_text(dir / "a", std::string("x\0y", 3));
    ::chmod((dir / "a").c_str(), 0640);
    write_text(dir / "b", "old content that is longer");
    ASSERT_TRUE(system_file_ops().copy_file(dir / "a", dir / "b"));
    EXPECT_EQ(read_text(dir / "b"), std::string("x\0y", 3));
    EXPECT_EQ(system_file_ops().entry_info(dir / "b").value().mode, 0640u);
}

TEST(SystemFileOps, CopiesCarryThePermissionBitsOnly) {
    TempFolder dir;
    write_text(dir / "tool", "#!/bin/sh\n");
    ASSERT_EQ(::chmod((dir / "tool").c_str(), 06755), 0);
    auto folder = system_file_ops().open_folder(dir.path());
    ASSERT_TRUE(folder);
    ASSERT_TRUE(system_file_ops().copy_file(dir / "tool", dir / "by-path"));
    ASSERT_TRUE(system_file_ops().copy_file(*folder.value(), "tool", *folder.value(), "by-folder", nullptr));
    ASSERT_TRUE(system_file_ops().make_fifo(*folder.value(), "fifo", 01666));
    EXPECT_EQ(system_file_ops().entry_info(dir / "by-path").value().mode, 0755u);
    EXPECT_EQ(system_file_ops().entry_info(dir / "by-folder").value().mode, 0755u);
    EXPECT_EQ(system_file_ops().entry_info(dir / "fifo").value().mode & 07000, 0u);
}

// A FIFO put at the name between the removal of the old copy and the new one must not block the copy.
TEST(SystemFileOps, ACopyIntoAFolderCreatesItsFileAnewAndNeverOpensWhatIsThere) {
    TempFolder dir;
    write_text(dir / "a", "a");
    write_text(dir / "victim", "keep");
    auto folder = system_file_ops().open_folder(dir.path());
    ASSERT_TRUE(folder);
    ASSERT_TRUE(system_file_ops().make_fifo(*folder.value(), "fifo", 0600));
    ASSERT_TRUE(system_file_ops().make_link("victim", *folder.value(), "link"));
    for (const char* taken : {"fifo", "link", "victim"}) {
        const auto copied = system_file_ops().copy_file(*folder.value(), "a", *folder.value(), taken, nullptr);
        ASSERT_FALSE(copied.ok()) << taken;
        EXPECT_EQ(copied.error().code, EEXIST) << taken;
    }
    EXPECT_EQ(read_text(dir / "victim"), "keep");
}

TEST(SystemFileOps, OperationsInAnOpenFolderNeverFollowTheNameTheyAreGiven) {
    TempFolder dir;
    write_text(dir / "outside" / "file", "keep");
    ASSERT_EQ(::chmod((dir / "outside" / "file").c_str(), 0644), 0);
    std::filesystem::create_directories(dir / "in");
    std::filesystem::create_symlink(dir / "outside", dir / "in" / "folder-link");
    std::filesystem::create_symlink(dir / "outside" / "file", dir / "in" / "file-link");
    auto folder = system_file_ops().open_folder(dir / "in");
    ASSERT_TRUE(folder);
    const OpenFolder& in = *folder.value();
    EXPECT_FALSE(system_file_ops().open_folder(in, "folder-link").ok());
    EXPECT_EQ(system_file_ops().entry_info(in, "file-link").value().type, EntryType::Link);
    struct Discard final : ByteSink {
        std::array<unsigned char, 64> bytes;
        std::span<unsigned char> room() override { return bytes; }
        void filled(std::size_t) override {}
    } sink;
    EXPECT_FALSE(system_file_ops().read_blocks(in, "file-link", sink).ok());
    EXPECT_FALSE(system_file_ops().set_mode(in, "file-link", 0600).ok());
    EXPECT_FALSE(system_file_ops().remove_empty_folder(in, "folder-link").ok());
    EXPECT_EQ(system_file_ops().read_link(in, "file-link").value(), (dir / "outside" / "file").native());
    EXPECT_EQ(system_file_ops().entry_info(dir / "outside" / "file").value().mode, 0644u);
    EXPECT_EQ(read_text(dir / "outside" / "file"), "keep");
}

TEST(SystemFileOps, CopyOverALinkReplacesTheLinkNotItsTarget) {
    TempFolder dir;
    write_text(dir / "a", "new");
    write_text(dir / "victim", "keep");
    ASSERT_TRUE(system_file_ops().make_link("victim", dir / "link"));
    ASSERT_TRUE(system_file_ops().copy_file(dir / "a", dir / "link"));
    EXPECT_EQ(read_text(dir / "victim"), "keep");
    EXPECT_EQ(system_file_ops().entry_info(dir / "link").value().type, EntryType::File);
}

TEST(SystemFileOps, ACopyToANewFileNeverReplacesAnything) {
    TempFolder dir;
    write_text(dir / "a", "new");
    ::chmod((dir / "a").c_str(), 0640);
    write_text(dir / "taken", "keep");
    ASSERT_TRUE(system_file_ops().make_link("nowhere", dir / "dangling"));
    for (const char* name : {"taken", "dangling"}) {
        const auto copied = system_file_ops().copy_to_new_file(dir / "a", dir / name);
        ASSERT_FALSE(copied) << name;
        EXPECT_EQ(copied.error().code, EEXIST) << name;
    }
    EXPECT_EQ(read_text(dir / "taken"), "keep");
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
    ASSERT_TRUE(system_file_ops().copy_to_new_file(dir / "a", dir / "fresh"));
    EXPECT_EQ(read_text(dir / "fresh"), "new");
    EXPECT_EQ(system_file_ops().entry_info(dir / "fresh").value().mode, 0640u);
}

TEST(SystemFileOps, SpecialFilesAreNeverOpened) {
    TempFolder dir;
    ASSERT_TRUE(system_file_ops().make_fifo(dir / "fifo", 0600));
    // Opening a FIFO for reading would block forever without a writer.
    auto read = system_file_ops().read_file(dir / "fifo");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(system_file_ops().entry_info(dir / "fifo").value().type, EntryType::Fifo);
    EXPECT_FALSE(system_file_ops().copy_file(dir / "fifo", dir / "copy").ok());
}

TEST(SystemFileOps, EntryInfoDescribesTheLinkItselfAndMissingIsNoError) {
    TempFolder dir;
    ASSERT_TRUE(system_file_ops().make_link("nowhere", dir / "dangling"));
    EXPECT_EQ(system_file_ops().entry_info(dir / "dangling").value().type, EntryType::Link);
    EXPECT_EQ(system_file_ops().read_link(dir / "dangling").value(), "nowhere");
    EXPECT_EQ(system_file_ops().entry_info(dir / "absent").value().type, EntryType::Missing);
}

TEST(SystemFileOps, ResolvedInfoAndResolveLinksFollowLinks) {
    TempFolder dir;
    write_text(dir / "folder" / "file", "x");
    ASSERT_TRUE(system_file_ops().make_link("folder", dir / "to-folder"));
    ASSERT_TRUE(system_file_ops().make_link("nowhere", dir / "dangling"));
    EXPECT_EQ(system_file_ops().resolved_info(dir / "to-folder").value().type, EntryType::Folder);
    EXPECT_EQ(system_file_ops().resolved_info(dir / "dangling").value().type, EntryType::Missing);
    EXPECT_EQ(system_file_ops().resolve_links(dir / "to-folder" / "file").value(),
              std::filesystem::canonical(dir / "folder" / "file"));
    EXPECT_EQ(system_file_ops().resolve_links(dir / "dangling").error().code, ENOENT);
}

TEST(SystemFileOps, SyncsAFolderAndItsFileSystem) {
    TempFolder dir;
    EXPECT_TRUE(system_file_ops().sync_folder(dir.path()));
    EXPECT_TRUE(system_file_ops().sync_file_system(dir.path()));
    EXPECT_EQ(system_file_ops().sync_file_system(dir / "absent").error().code, ENOENT);
}

TEST(SystemFileOps, ErrorsCarryTheSystemErrorNumber) {
    TempFolder dir;
    EXPECT_EQ(system_file_ops().rename(dir / "absent", dir / "b").error().code, ENOENT);
    ASSERT_TRUE(system_file_ops().make_folder(dir / "sub"));
    EXPECT_EQ(system_file_ops().make_folder(dir / "sub").error().code, EEXIST);
    EXPECT_EQ(system_file_ops().list_folder(dir / "none").error().code, ENOENT);
}

TEST(SystemFileOps, ReadBlocksDeliversEveryByteOfALargeFile) {
    TempFolder dir;
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
    write_text(dir / "big", big);
    std::string seen;
    ASSERT_TRUE(system_file_ops().read_blocks(dir / "big", [&](std::span<const unsigned char> b) {
        seen.append(reinterpret_cast<const char*>(b.data()), b.size());
    }));
    EXPECT_EQ(seen, big);
}

// An elevated run creates entries in the user's folders: each must belong to the folder's owner.
TEST(SystemFileOps, AnElevatedRunGivesWhatItCreatesToTheFolderOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another user";
    TempFolder dir;
    const auto user_folder = dir / "user";
    ASSERT_TRUE(system_file_ops().make_folder(user_folder));
    constexpr uid_t user = 65534;
    ASSERT_EQ(::chown(user_folder.c_str(), user, user), 0);
    write_text(dir / "source", "bytes");

    set_give_created_entries_to_folder_owner(true);
    ASSERT_TRUE(system_file_ops().write_file(user_folder / "written", "x"));
    ASSERT_TRUE(system_file_ops().copy_file(dir / "source", user_folder / "copied"));
    ASSERT_TRUE(system_file_ops().make_folder(user_folder / "folder"));
    ASSERT_TRUE(system_file_ops().make_link("written", user_folder / "link"));
    ASSERT_TRUE(system_file_ops().make_fifo(user_folder / "fifo", 0600));
    set_give_created_entries_to_folder_owner(false);

    for (const char* name : {"written", "copied", "folder", "link", "fifo"}) {
        struct stat info {};
        ASSERT_EQ(::lstat((user_folder / name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_uid, user) << name;
    }
    // Outside an elevated run nothing changes hands.
    ASSERT_TRUE(system_file_ops().write_file(user_folder / "plain", "x"));
    struct stat plain {};
    ASSERT_EQ(::lstat((user_folder / "plain").c_str(), &plain), 0);
    EXPECT_EQ(plain.st_uid, ::geteuid());
}

}  // namespace
}  // namespace quendrel
