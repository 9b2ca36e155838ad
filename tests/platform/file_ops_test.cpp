/*
 * Tests the file operations that real_files() and make_system_file_ops give, and the power-cut
 * wrapper around them. Each test builds entries in a TempFolder and acts through a path or a held
 * folder handle. It then checks with std::filesystem and lstat what was left behind: bytes, mode
 * bits, owner, entry type and error numbers. The helpers below open folders and files and hand
 * back null after a failed expectation. Tests that hand entries to other users skip unless run as
 * root.
 */
#include "platform/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/fake/faulty_file_ops.h"
#include "support/real_files.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

using testing::read_text;
using testing::real_files;
using testing::TempFolder;
using testing::write_text;
namespace fs = std::filesystem;

// Opens a folder by path for a test; on failure the expectation names the folder and the handle
// returned is null.
FolderHandle opened(const fs::path& folder) {
    auto handle = real_files().open_folder(folder);
    EXPECT_TRUE(handle) << folder;
    return handle ? std::move(handle.value()) : nullptr;
}

// Opens a file by name inside a held folder, so the test goes through the folder handle and not a
// path.
FileHandle opened_file(const OpenFolder& in, const std::string& name) {
    auto file = real_files().open_file(in, name);
    EXPECT_TRUE(file) << name;
    return file ? std::move(file.value()) : nullptr;
}

// Calls .value() without a check: it suits entries a test knows can be looked up, and an absent
// name still answers EntryType::Missing (see the test of entry info).
EntryInfo info(const fs::path& p) { return real_files().entry_info(p).value(); }

// A ByteSink for read_blocks: room() hands out the one ReadBuffer, and filled(count) appends the
// first count bytes of that same buffer, so text grows in the order the blocks arrive.
struct Collect final : ByteSink {
    ReadBuffer buffer;
    std::string text;
    std::span<unsigned char> room() override { return buffer.bytes(); }
    void filled(std::size_t count) override { text.append(reinterpret_cast<const char*>(buffer.bytes().data()), count); }
};

TEST(SystemFileOps, ACopyHoldsEveryByteAndThePermissionBitsOnly) {
    TempFolder dir;
    // The length 3 keeps the zero byte in the middle; without it the string would end at "x", and
    // the check at the end would not show that a copy carries bytes past a zero.
    write_text(dir / "a", std::string("x\0y", 3));
    ASSERT_EQ(::chmod((dir / "a").c_str(), 0640), 0);
    write_text(dir / "tool", "#!/bin/sh\n");
    // 06755 adds the set-user-id and set-group-id bits to 0755; both copies below must come out
    // 0755, keeping the permission bits only.
    ASSERT_EQ(::chmod((dir / "tool").c_str(), 06755), 0);
    const auto folder = opened(dir.path());
    ASSERT_TRUE(real_files().copy_file(*opened_file(*folder, "a"), *folder, "b", nullptr, CopyLength::ToEnd, std::nullopt));
    ASSERT_TRUE(real_files().copy_to_new_file(dir / "tool", dir / "by-path"));
    ASSERT_TRUE(
        real_files().copy_file(*opened_file(*folder, "tool"), *folder, "by-folder", nullptr, CopyLength::ToEnd, std::nullopt));
    // 01666 asks for the sticky bit; only the 07000 bits are checked, so the umask's effect on the
    // rest does not matter.
    ASSERT_TRUE(real_files().make_fifo(*folder, "fifo", 01666, std::nullopt));
    EXPECT_EQ(read_text(dir / "b"), std::string("x\0y", 3));
    EXPECT_EQ(info(dir / "b").mode, 0640u);
    EXPECT_EQ(info(dir / "by-path").mode, 0755u);
    EXPECT_EQ(info(dir / "by-folder").mode, 0755u);
    EXPECT_EQ(info(dir / "fifo").mode & 07000, 0u);
}

// A FIFO put at the name between the removal of the old copy and the new one must not block the copy,
// and nothing is ever written through a link.
TEST(SystemFileOps, WhatCreatesAnEntryNeverOpensWhatIsThere) {
    TempFolder dir;
    write_text(dir / "a", "a");
    write_text(dir / "victim", "keep");
    const auto folder = opened(dir.path());
    ASSERT_TRUE(real_files().make_fifo(*folder, "fifo", 0600, std::nullopt));
    ASSERT_TRUE(real_files().make_link("victim", *folder, "link", std::nullopt));
    // A FIFO, a link to "victim" and "victim" itself: each of the three ways of creating an entry
    // must answer EEXIST and open none of them.
    for (const char* taken : {"fifo", "link", "victim"}) {
        const auto copied =
            real_files().copy_file(*opened_file(*folder, "a"), *folder, taken, nullptr, CopyLength::ToEnd, std::nullopt);
        ASSERT_FALSE(copied.ok()) << taken;
        EXPECT_EQ(copied.error().code, EEXIST) << taken;
        const auto marked = real_files().make_empty_file(*folder, taken);
        ASSERT_FALSE(marked.ok()) << taken;
        EXPECT_EQ(marked.error().code, EEXIST) << taken;
        const auto written = real_files().write_new_file(dir / taken, "x");
        ASSERT_FALSE(written.ok()) << taken;
        EXPECT_EQ(written.error().code, EEXIST) << taken;
    }
    // "victim" still reads "keep", so nothing was written through the link or over the file.
    EXPECT_EQ(read_text(dir / "victim"), "keep");
    ASSERT_TRUE(real_files().make_empty_file(*folder, "marker"));
    EXPECT_EQ(info(dir / "marker").type, EntryType::File);
}

TEST(SystemFileOps, ARenameNeverReplacesWhatIsThere) {
    TempFolder dir;
    write_text(dir / "a", "a");
    write_text(dir / "b", "b");
    // A dangling link still occupies its name: a rename onto it must fail as it does onto a real
    // file.
    fs::create_symlink("nowhere", dir / "dangling");
    const auto folder = opened(dir.path());
    for (const char* taken : {"b", "dangling"}) {
        const auto renamed = real_files().rename(*folder, "a", *folder, taken);
        ASSERT_FALSE(renamed.ok()) << taken;
        EXPECT_EQ(renamed.error().code, EEXIST) << taken;
    }
    ASSERT_TRUE(real_files().rename(*folder, "a", *folder, "c"));
    EXPECT_EQ(read_text(dir / "c"), "a");
    EXPECT_EQ(read_text(dir / "b"), "b");
}

// Both names hold an entry at every instant: a file and a folder trade places whole.
TEST(SystemFileOps, AnExchangeSwapsTwoEntriesAndNeedsBoth) {
    TempFolder dir;
    write_text(dir / "a", "a");
    fs::create_directory(dir / "b");
    write_text(dir / "b" / "inside", "b");
    const auto folder = opened(dir.path());
    // After the exchange "b" holds the file that was "a", and "a" is the folder with "inside" in
    // it.
    ASSERT_TRUE(real_files().exchange(*folder, "a", *folder, "b"));
    EXPECT_EQ(read_text(dir / "b"), "a");
    EXPECT_EQ(read_text(dir / "a" / "inside"), "b");
    // An exchange with a missing name fails whole: the folder is still at "a" with its content.
    const auto missing = real_files().exchange(*folder, "a", *folder, "absent");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_EQ(read_text(dir / "a" / "inside"), "b");
}

// A power cut before a flush of the folder takes an exchange back, as it does a rename.
TEST(FaultyFileOps, APowerCutUndoesAnUnflushedExchange) {
    TempFolder dir;
    write_text(dir / "a", "a");
    write_text(dir / "b", "b");
    testing::FaultyFileOps ops(real_files());
    const auto folder = opened(dir.path());
    ASSERT_TRUE(ops.exchange(*folder, "a", *folder, "b"));
    // The sync after the cut must fail, and both files must read as before the exchange.
    ops.cut_power_at(1);
    EXPECT_FALSE(ops.sync_folder(*folder).ok());
    EXPECT_EQ(read_text(dir / "a"), "a");
    EXPECT_EQ(read_text(dir / "b"), "b");
    // Exactly two entries: the undone exchange leaves no third name behind.
    EXPECT_EQ(std::ranges::distance(fs::directory_iterator(dir.path())), 2);
}

TEST(SystemFileOps, OperationsInAnOpenFolderNeverFollowTheNameTheyAreGiven) {
    TempFolder dir;
    write_text(dir / "outside" / "file", "keep");
    ASSERT_EQ(::chmod((dir / "outside" / "file").c_str(), 0644), 0);
    fs::create_directories(dir / "in");
    // Both links lead out of "in"; every call below is given a link's name and must act on the
    // link or refuse, never on what it leads to.
    fs::create_symlink(dir / "outside", dir / "in" / "folder-link");
    fs::create_symlink(dir / "outside" / "file", dir / "in" / "file-link");
    const auto folder = opened(dir / "in");
    const OpenFolder& in = *folder;
    EXPECT_FALSE(real_files().open_folder(in, "folder-link").ok());
    EXPECT_EQ(real_files().entry_info(in, "file-link").value().type, EntryType::Link);
    EXPECT_FALSE(real_files().open_file(in, "file-link").ok());
    EXPECT_FALSE(real_files().remove_empty_folder(in, "folder-link").ok());
    // The link was made with an absolute target, so read_link gives back that full path as it was
    // stored.
    EXPECT_EQ(real_files().read_link(in, "file-link").value(), (dir / "outside" / "file").native());
    EXPECT_EQ(info(dir / "outside" / "file").mode, 0644u);
    EXPECT_EQ(read_text(dir / "outside" / "file"), "keep");
}

// A folder held open stays the folder it was: swapped for a link afterwards, it leads nowhere else.
TEST(SystemFileOps, AHeldFolderIsNotDivertedByALinkPutInItsPlace) {
    TempFolder dir;
    write_text(dir / "mine" / "file", "mine");
    write_text(dir / "elsewhere" / "file", "elsewhere");
    const auto folder = opened(dir / "mine");
    // The held folder is moved away and a link to "elsewhere" put at its old path; the removal and
    // creation must still land in "moved".
    fs::rename(dir / "mine", dir / "moved");
    fs::create_symlink(dir / "elsewhere", dir / "mine");
    ASSERT_TRUE(real_files().remove_file(*folder, "file"));
    ASSERT_TRUE(real_files().make_empty_file(*folder, "new"));
    EXPECT_EQ(read_text(dir / "elsewhere" / "file"), "elsewhere");
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "new"));
    EXPECT_TRUE(fs::exists(dir / "moved" / "new"));
}

TEST(SystemFileOps, ACopyToANewFileNeverReplacesAnything) {
    TempFolder dir;
    write_text(dir / "a", "new");
    ::chmod((dir / "a").c_str(), 0640);
    write_text(dir / "taken", "keep");
    fs::create_symlink("nowhere", dir / "dangling");
    // Neither the file nor the dangling link may be replaced; for the link, no file may be made at
    // its target either, which 771 checks.
    for (const char* name : {"taken", "dangling"}) {
        const auto copied = real_files().copy_to_new_file(dir / "a", dir / name);
        ASSERT_FALSE(copied) << name;
        EXPECT_EQ(copied.error().code, EEXIST) << name;
    }
    EXPECT_EQ(read_text(dir / "taken"), "keep");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    ASSERT_TRUE(real_files().copy_to_new_file(dir / "a", dir / "fresh"));
    EXPECT_EQ(read_text(dir / "fresh"), "new");
    // A new copy keeps the source's 0640.
    EXPECT_EQ(info(dir / "fresh").mode, 0640u);
}

TEST(SystemFileOps, SpecialFilesAreNeverOpened) {
    TempFolder dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Opening a FIFO for reading would block forever without a writer.
    auto read = real_files().read_file(dir / "fifo");
    ASSERT_FALSE(read.ok());
    // The refused read left the FIFO as a FIFO.
    EXPECT_EQ(info(dir / "fifo").type, EntryType::Fifo);
    EXPECT_FALSE(real_files().copy_to_new_file(dir / "fifo", dir / "copy").ok());
    EXPECT_FALSE(real_files().open_file(*opened(dir.path()), "fifo").ok());
}

TEST(SystemFileOps, EntryInfoDescribesTheLinkItselfAndMissingIsNoError) {
    TempFolder dir;
    fs::create_symlink("nowhere", dir / "dangling");
    // A dangling link is described as a link, not as missing.
    EXPECT_EQ(info(dir / "dangling").type, EntryType::Link);
    EXPECT_EQ(real_files().read_link(*opened(dir.path()), "dangling").value(), "nowhere");
    EXPECT_EQ(info(dir / "absent").type, EntryType::Missing);
}

TEST(SystemFileOps, ResolvedInfoAndResolveLinksFollowLinks) {
    TempFolder dir;
    write_text(dir / "folder" / "file", "x");
    fs::create_symlink("folder", dir / "to-folder");
    fs::create_symlink("nowhere", dir / "dangling");
    // resolved_info follows the link; a link to nothing resolves to Missing rather than an error,
    // while resolve_links fails on it with ENOENT.
    EXPECT_EQ(real_files().resolved_info(dir / "to-folder").value().type, EntryType::Folder);
    EXPECT_EQ(real_files().resolved_info(dir / "dangling").value().type, EntryType::Missing);
    EXPECT_EQ(real_files().resolve_links(dir / "to-folder" / "file").value(), fs::canonical(dir / "folder" / "file"));
    EXPECT_EQ(real_files().resolve_links(dir / "dangling").error().code, ENOENT);
}

TEST(SystemFileOps, SyncsAFolderAndItsFileSystem) {
    TempFolder dir;
    EXPECT_TRUE(real_files().sync_folder(dir.path()));
    EXPECT_TRUE(real_files().sync_folder(*opened(dir.path())));
    EXPECT_TRUE(real_files().sync_file_system(*opened(dir.path())));
    // A missing folder fails with the system's ENOENT.
    EXPECT_EQ(real_files().sync_folder(dir / "absent").error().code, ENOENT);
}

TEST(SystemFileOps, ErrorsCarryTheSystemErrorNumber) {
    TempFolder dir;
    EXPECT_EQ(real_files().rename(dir / "absent", dir / "b").error().code, ENOENT);
    ASSERT_TRUE(real_files().make_folder(dir / "sub", 0777));
    // A second make_folder at the same path fails with EEXIST; no folder is silently reused.
    EXPECT_EQ(real_files().make_folder(dir / "sub", 0777).error().code, EEXIST);
    EXPECT_EQ(real_files().open_folder(dir / "none").error().code, ENOENT);
}

TEST(SystemFileOps, ReadBlocksDeliversEveryByteOfALargeFileHoweverOftenItIsRead) {
    TempFolder dir;
    // 17 bytes past 3 MiB, so the size is not a round number of mebibytes.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // i * 31 is cut down to a byte, e.g. i = 9 gives 279, stored as 23; neighbouring bytes differ,
    // so a block delivered twice or out of place changes the text.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
    write_text(dir / "big", big);
    const auto folder = opened(dir.path());
    const auto file = opened_file(*folder, "big");
    // The second round reads the same handle after the first reached the end, so every byte must
    // come back however the first read left the position.
    for (int round = 0; round < 2; ++round) {
        Collect seen;
        ASSERT_TRUE(real_files().read_blocks(*file, seen));
        EXPECT_EQ(seen.text, big) << "round " << round;
    }
    // A copy by the kernel moves the file's position too.
    const auto copied = opened_file(*folder, "big");
    ASSERT_TRUE(real_files().copy_file(*copied, *folder, "copy", nullptr, CopyLength::ToEnd, std::nullopt));
    Collect after_copy;
    ASSERT_TRUE(real_files().read_blocks(*copied, after_copy));
    EXPECT_EQ(after_copy.text, big);
}

// A copy answers the copy as it left it. The kernel's copy goes to the end of the file, or, when asked,
// only as far as the file went when it was opened.
TEST(SystemFileOps, ACopyGoesToTheEndOrAsFarAsTheFileWentWhenOpened) {
    TempFolder dir;
    write_text(dir / "grows", "first");
    const auto folder = opened(dir.path());
    // ToEnd copies the text the file has at the time of the copy; AsOpened stops at the five bytes
    // "first" the file had when it was opened.
    for (const auto& [length, name, expected] : {std::tuple{CopyLength::ToEnd, "to-end", "first, then more"},
                                                 std::tuple{CopyLength::AsOpened, "as-opened", "first"}}) {
        // Each round starts from "first" again, so the second round's file is opened at five
        // bytes.
        write_text(dir / "grows", "first");
        const auto file = opened_file(*folder, "grows");
        write_text(dir / "grows", "first, then more");
        const auto copied = real_files().copy_file(*file, *folder, name, nullptr, length, std::nullopt);
        ASSERT_TRUE(copied) << name;
        EXPECT_EQ(read_text(dir / name), expected);
        const EntryInfo left = info(dir / name);
        // Inode, size and change time in the result must match an lstat of the copy taken
        // afterwards.
        EXPECT_EQ(copied.value().inode, left.inode) << name;
        EXPECT_EQ(copied.value().size, left.size) << name;
        EXPECT_EQ(copied.value().changed_ns, left.changed_ns) << name;
    }
}

// Copies each name out of the listing into a string so the listing can be compared with a vector
// of strings.
std::vector<std::string> as_strings(const FolderListing& listing) {
    std::vector<std::string> names;
    for (const std::string_view name : listing) names.emplace_back(name);
    return names;
}

// Every entry once, whatever it is, and never "." or "..": names that are prefixes of others, bytes
// above 0x7f, the longest name there is, and enough of them that the listing's text grows many times.
// Sorted, the names go in the order of their bytes.
TEST(SystemFileOps, AFolderListsEveryEntryByItsNameAndSortsThemByTheirBytes) {
    TempFolder dir;
    // Prefixes of each other, two names differing only in case, bytes above 0x7f and a 255-byte
    // name.
    std::vector<std::string> made = {"a", "a.ini", "a.ini.bak", "A", "\xc3\xa4.ini", "\xff", std::string(255, 'n')};
    // 300 more names, for 310 entries once the three below are added.
    for (int i = 0; i < 300; ++i) made.push_back("helper-" + std::to_string(i));
    for (const std::string& name : made) write_text(dir / "in" / name, name);
    fs::create_directories(dir / "in" / "sub");
    fs::create_symlink("nowhere", dir / "in" / "dangling");
    ASSERT_EQ(::mkfifo((dir / "in" / "fifo").c_str(), 0600), 0);
    made.insert(made.end(), {"sub", "dangling", "fifo"});
    // std::string compares its chars as unsigned bytes, so "A" comes before "a", "a" before
    // "a.ini", and a name starting with 0xff comes last.
    std::ranges::sort(made);

    auto listed = real_files().list_folder(*opened(dir / "in"));
    ASSERT_TRUE(listed);
    std::vector<std::string> names = as_strings(listed.value());
    // The unsorted listing must hold each name once and no "." or ".."; only after sorting does
    // the order matter.
    std::ranges::sort(names);
    EXPECT_EQ(names, made);
    listed.value().sort();
    EXPECT_EQ(as_strings(listed.value()), made);

    fs::create_directories(dir / "empty");
    // An empty folder lists nothing, not even "." or "..".
    auto empty = real_files().list_folder(*opened(dir / "empty"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty.value().empty());
}

// An elevated run creates entries in the user's folders: each must belong to the folder's owner.
TEST(SystemFileOps, AnElevatedRunGivesWhatItCreatesToTheFolderOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another user";
    TempFolder dir;
    const auto user_folder = dir / "user";
    ASSERT_TRUE(real_files().make_folder(user_folder, 0777));
    constexpr uid_t user = 65534;
    ASSERT_EQ(::chown(user_folder.c_str(), user, user), 0);
    write_text(dir / "source", "bytes");
    const auto folder = opened(user_folder);

    // With FolderOwner, what this run creates is handed to the owner of the folder it lands in.
    const auto elevated = make_system_file_ops(CreatedEntryOwner::FolderOwner);
    ASSERT_TRUE(elevated->write_new_file(user_folder / "written", "x"));
    ASSERT_TRUE(elevated->copy_to_new_file(dir / "source", user_folder / "copied"));
    ASSERT_TRUE(elevated->make_folder(user_folder / "folder", 0777));
    const auto copied_here = elevated->copy_file(*opened_file(*opened(dir.path()), "source"), *folder, "copied-here",
                                                 nullptr, CopyLength::ToEnd, std::nullopt);
    ASSERT_TRUE(copied_here);
    EXPECT_EQ(copied_here.value().owner, user);  // as the copy is left, not as it was made
    ASSERT_TRUE(elevated->make_folder(*folder, "folder-here"));
    ASSERT_TRUE(elevated->make_link("written", *folder, "link", std::nullopt));
    ASSERT_TRUE(elevated->make_fifo(*folder, "fifo", 0600, std::nullopt));
    ASSERT_TRUE(elevated->make_empty_file(*folder, "marker"));

    // lstat reads the entry itself, so for "link" it is the link's owner that counts, not that of
    // its target.
    for (const char* name : {"written", "copied", "folder", "copied-here", "folder-here", "link", "fifo", "marker"}) {
        struct stat entry {};
        ASSERT_EQ(::lstat((user_folder / name).c_str(), &entry), 0) << name;
        EXPECT_EQ(entry.st_uid, user) << name;
    }
    // Outside an elevated run nothing changes hands.
    ASSERT_TRUE(real_files().write_new_file(user_folder / "plain", "x"));
    // Made through real_files(), the file keeps the effective user of the run.
    struct stat plain {};
    ASSERT_EQ(::lstat((user_folder / "plain").c_str(), &plain), 0);
    EXPECT_EQ(plain.st_uid, ::geteuid());
}

// Turns any IoResult into an IoStatus, keeping its error, so results of different types fit in one
// list.
template <class T>
IoStatus status_of(const IoResult<T>& result) {
    return result ? IoStatus{} : IoStatus::failure(result.error());
}

// A run as root for a user makes nothing in a folder of a third user: what it made would be that
// user's. In the user's folders and root's it makes what it is asked to.
TEST(SystemFileOps, ARunForAUserMakesNothingInAnotherUsersFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make folders of other users";
    TempFolder dir;
    constexpr uid_t user = 65534;
    constexpr uid_t other = 1;
    // The run works for `user`: folders of that user or of root (uid 0) accept new entries; a
    // folder of `other` must refuse all of them.
    const auto elevated = make_system_file_ops(CreatedEntryOwner::FolderOwner, user);
    write_text(dir / "source", "bytes");
    const auto source = opened_file(*opened(dir.path()), "source");
    for (const auto& [owner, allowed] : {std::pair{user, true}, std::pair{uid_t{0}, true}, std::pair{other, false}}) {
        const fs::path folder = dir / std::to_string(owner);
        fs::create_directories(folder);
        ASSERT_EQ(::chown(folder.c_str(), owner, owner), 0);
        const auto held = opened(folder);
        // Every call runs as the list is built, in the order shown; "link" points at "written",
        // made first.
        const std::vector<std::pair<const char*, IoStatus>> made{
            {"written", elevated->write_new_file(folder / "written", "x")},
            {"copied", elevated->copy_to_new_file(dir / "source", folder / "copied")},
            {"folder", elevated->make_folder(folder / "folder", 0700)},
            {"folder-here", status_of(elevated->make_folder(*held, "folder-here"))},
            {"copied-here", status_of(elevated->copy_file(*source, *held, "copied-here", nullptr, CopyLength::ToEnd,
                                                          std::nullopt))},
            {"link", status_of(elevated->make_link("written", *held, "link", std::nullopt))},
            {"marker", status_of(elevated->make_empty_file(*held, "marker"))},
        };
        // A refused call must answer EACCES and leave no entry; symlink_status lets a dangling
        // link still count as made.
        for (const auto& [name, status] : made) {
            EXPECT_EQ(status.ok(), allowed) << owner << " " << name;
            if (!allowed) {
                EXPECT_EQ(status.error().code, EACCES) << name;
            }
            EXPECT_EQ(fs::exists(fs::symlink_status(folder / name)), allowed) << owner << " " << name;
        }
    }
}

// What an elevated run creates in a folder it holds goes to that folder's owner, and only it does:
// with the folder's path swapped for a folder of root's meanwhile, root's files keep their owner.
TEST(SystemFileOps, AnElevatedRunGivesOwnershipThroughTheFolderItHolds) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand files to another user";
    TempFolder dir;
    constexpr uid_t user = 65534;
    fs::create_directories(dir / "user");
    ASSERT_EQ(::chown((dir / "user").c_str(), user, user), 0);
    const auto held = opened(dir / "user");
    // The held folder is moved to "moved", and a folder of root's with root's files "made" and
    // "marker" takes its old path.
    fs::rename(dir / "user", dir / "moved");
    write_text(dir / "user" / "made", "root's");
    write_text(dir / "user" / "marker", "root's");

    const auto elevated = make_system_file_ops(CreatedEntryOwner::FolderOwner);
    ASSERT_TRUE(elevated->make_empty_file(*held, "marker"));
    ASSERT_TRUE(elevated->make_folder(*held, "made"));

    // The new folder and marker land in "moved" and belong to the user, while root's files at the
    // old path keep owner 0 and their text.
    for (const char* name : {"made", "marker"}) {
        EXPECT_EQ(info(dir / "moved" / name).owner, user) << name;
        EXPECT_EQ(info(dir / "user" / name).owner, 0u) << name;
        EXPECT_EQ(read_text(dir / "user" / name), "root's") << name;
    }
}

}  // namespace
}  // namespace quendrel
