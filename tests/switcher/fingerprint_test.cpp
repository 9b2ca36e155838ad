/*
 * Checks that a fingerprint is the FNV-1a hash of one byte stream: each entry's name and a kind
 * tag, then a file's bytes, a link's target or a folder's entries, with names taken in byte order.
 * Each expected value comes from fnv1a_of over a stream built by hand. The local content_hash
 * defaults to the real files, and the local copy_with_fingerprint walks the source with a
 * DirectSourceReader before it opens the copy's parent folder. The tests cover listing order,
 * links, metadata, large trees hashed beside the reading, and faults injected through
 * FaultyFileOps, including whether helper threads stop.
 */
#include "switcher/fingerprint.h"

#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

#include "platform/fake/faulty_file_ops.h"
#include "support/running_threads.h"
#include "support/real_files.h"
#include "support/temp_folder.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

using namespace std::string_view_literals;
namespace fs = std::filesystem;

// FNV-1a written out once more, byte by byte, to check the stream the fingerprint feeds.
std::uint64_t fnv1a_of(std::string_view stream) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : stream) {
        // The cast to unsigned char keeps a byte above 0x7f in the range 0..255, so it never
        // sign-extends into the high bits before the xor.
        hash ^= static_cast<unsigned char>(c);
        // The multiplication wraps modulo 2^64, as unsigned arithmetic does.
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::optional<Fingerprint> content_hash(const fs::path& path, FileOps& files = real_files()) {
    return quendrel::content_hash(files, path);
}

// Copies as a switch stages a version: the source where its path leads, the copy into its folder.
IoResult<Fingerprint> copy_with_fingerprint(const fs::path& source, const fs::path& copy, bool folder,
                                            FileOps& files = real_files()) {
    DirectSourceReader reader(files);
    auto walk = reader.walk(source);
    // A failed walk returns its error unchanged, before the copy's folder is opened, so a refused
    // source leaves nothing behind.
    if (!walk) return IoResult<Fingerprint>::failure(walk.error());
    auto in = files.open_folder(copy.parent_path());
    if (!in) return IoResult<Fingerprint>::failure(in.error());
    // The copy is named by its file name within the opened parent folder, not by its full path.
    return quendrel::copy_with_fingerprint(files, *walk.value(), InFolder{in.value().get(), copy.filename().native()},
                                           folder);
}

TEST(ContentHash, AFileHoldingAbcHasItsKnownFingerprint) {
    TempFolder dir;
    write_text(dir / "abc", "abc");
    EXPECT_EQ(content_hash(dir / "abc"), 15744109458010139269ULL);
}

TEST(ContentHash, FeedsNamesAndContentsInByteOrderOfTheNames) {
    TempFolder dir;
    write_text(dir / "empty-file", "");
    fs::create_directories(dir / "empty-folder");
    write_text(dir / "tree" / "a.txt", "x");
    write_text(dir / "tree" / "B.txt", "yz");
    write_text(dir / "tree" / "sub" / "c", "");
    fs::create_symlink("../a.txt", dir / "tree" / "sub" / "link");
    ::mkfifo((dir / "tree" / "pipe").c_str(), 0600);
    ::mknod((dir / "tree" / "sock").c_str(), S_IFSOCK | 0600, 0);

    // The name of the entry given as the path is never fed: a file is just the tag F, a NUL, then
    // its bytes, here none.
    EXPECT_EQ(content_hash(dir / "empty-file"), fnv1a_of("F\0"sv));
    // A folder opens with D and a NUL and closes with E and a NUL; with no entries in between,
    // those two are the whole stream.
    EXPECT_EQ(content_hash(dir / "empty-folder"), fnv1a_of("D\0E\0"sv));
    // "B.txt" comes before "a.txt" because 'B' is 0x42 and 'a' is 0x61. A link feeds L, a NUL and
    // its target with no closing NUL. A pipe or a socket feeds only its tag.
    EXPECT_EQ(content_hash(dir / "tree"),
              fnv1a_of("D\0"
                       "B.txt\0F\0yz"
                       "a.txt\0F\0x"
                       "pipe\0P\0"
                       "sock\0S\0"
                       "sub\0D\0c\0F\0link\0L\0../a.txt"
                       "E\0"
                       "E\0"sv));
}

TEST(ContentHash, NamesThatAreNotUtf8AreFedAsReplacementCharacters) {
    TempFolder dir;
    write_text(dir / "tree" / "a\xff", "");
    // The byte 0xff is not valid UTF-8, so the name is fed with U+FFFD, the three bytes EF BF BD,
    // in its place.
    EXPECT_EQ(content_hash(dir / "tree"), fnv1a_of("D\0a\xEF\xBF\xBD\0F\0E\0"sv));
}

// A tmpfs folder lists its entries in creation order (or the reverse), not sorted.
std::optional<fs::path> tmpfs_folder() {
    struct statfs info {};
    // The folder is used only where statfs reports a tmpfs and the folder is writable; otherwise
    // the test after it is skipped.
    if (::statfs("/dev/shm", &info) != 0 || info.f_type != TMPFS_MAGIC || ::access("/dev/shm", W_OK) != 0)
        return std::nullopt;
    return fs::path("/dev/shm");
}

std::vector<std::string> listing_order(const fs::path& folder) {
    std::vector<std::string> names;
    // The names come in whatever order directory_iterator yields, unsorted, so the test can
    // compare two folders' orders.
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// Names that become the same text once their stray bytes are replaced must still sort one way only.
TEST(ContentHash, NamesThatShareTheirTextSortByTheirBytesWhateverTheListingOrder) {
    const auto base = tmpfs_folder();
    if (!base) GTEST_SKIP() << "no writable tmpfs at /dev/shm";
    struct Case {
        std::vector<std::string> names;  // in byte order
        std::string_view text;           // what each name is fed as
    };
    // In each case every name becomes the same text once its stray bytes are replaced, and the
    // names are listed in raw byte order, e.g. 0xe8 before 0xe9, which is the order the
    // fingerprint must follow.
    const Case cases[] = {
        {{"caf\xe8", "caf\xe9"}, "caf\xEF\xBF\xBD"},
        {{"a\x80", "a\xfe", "a\xff"}, "a\xEF\xBF\xBD"},
        {{"\xc3(x", "\xe9(x"}, "\xEF\xBF\xBD(x"},
    };
    for (const Case& c : cases) {
        TempFolder dir(*base);
        // Each file holds its own name, so that the order of the entries shows in the fingerprint.
        for (const std::string& name : c.names) write_text(dir / "forward" / name, name);
        // The same names are made in reverse order, so that a tmpfs listing in creation order
        // shows them differently from "forward".
        for (auto name = c.names.rbegin(); name != c.names.rend(); ++name) write_text(dir / "backward" / *name, *name);
        // If both folders list alike, listing order cannot be told apart from byte order, so the
        // case proves nothing and the test is skipped.
        if (listing_order(dir / "forward") == listing_order(dir / "backward"))
            GTEST_SKIP() << "this tmpfs lists names in one order whatever the order they were made in";

        std::string stream("D\0"sv);
        // Each entry feeds the shared text, NUL, F, NUL, and then its contents, which are its raw
        // name; only the order of those contents tells the names apart.
        for (const std::string& name : c.names) stream.append(c.text).append("\0F\0"sv).append(name);
        stream.append("E\0"sv);
        // The copy is made from "backward", so its fingerprint must still come out in byte order,
        // not in that folder's listing order.
        const auto copied = copy_with_fingerprint(dir / "backward", dir / "copy", true);
        ASSERT_TRUE(copied.ok()) << c.names.front();
        for (const char* folder : {"forward", "backward", "copy"})
            EXPECT_EQ(content_hash(dir / folder), fnv1a_of(stream)) << folder << " " << c.names.front();
        EXPECT_EQ(copied.value(), fnv1a_of(stream)) << c.names.front();
    }
}

TEST(ContentHash, DependsOnNamesAndContentsOnly) {
    TempFolder dir;
    write_text(dir / "tree" / "a.txt", "same");
    const auto before = content_hash(dir / "tree");
    ASSERT_TRUE(before);

    ::chmod((dir / "tree" / "a.txt").c_str(), 0400);
    ::utimbuf times{1, 1};
    ::utime((dir / "tree" / "a.txt").c_str(), &times);
    // Mode and times are changed, but the fingerprint stays the same because it feeds only names
    // and bytes.
    EXPECT_EQ(content_hash(dir / "tree"), before);

    fs::rename(dir / "tree" / "a.txt", dir / "tree" / "b.txt");
    // Renaming changes the fed name, so the fingerprint must change.
    EXPECT_NE(content_hash(dir / "tree"), before);
}

TEST(ContentHash, ALinkGivenAsThePathIsFollowed) {
    TempFolder dir;
    write_text(dir / "tree" / "a.txt", "a");
    fs::create_symlink(dir / "tree", dir / "link");
    // The link is followed, so it hashes as the folder it leads to, not as a link.
    EXPECT_EQ(content_hash(dir / "link"), content_hash(dir / "tree"));
}

TEST(CopyWithFingerprint, AnswersTheFingerprintOfTheCopyItMade) {
    TempFolder dir;
    write_text(dir / "tree" / "b" / "big.bin", std::string(3 * 1024 * 1024 + 5, 'x'));
    write_text(dir / "tree" / "A.txt", "a");
    fs::create_symlink("b/big.bin", dir / "tree" / "link");
    ::mkfifo((dir / "tree" / "b" / "pipe").c_str(), 0600);
    write_text(dir / "file.ini", "file");
    fs::create_directory(dir / "out");
    struct Case {
        fs::path source;
        fs::path copy;
        bool folder;
    };
    for (const Case& c : {Case{dir / "tree", dir / "out" / "tree-copy", true},
                          Case{dir / "file.ini", dir / "file-copy.ini", false}}) {
        const auto taken = copy_with_fingerprint(c.source, c.copy, c.folder);
        ASSERT_TRUE(taken.ok()) << c.source;
        // The fingerprint answered while copying must equal a fresh hash of the finished copy, and
        // that must equal the source's.
        EXPECT_EQ(taken.value(), content_hash(c.copy));
        EXPECT_EQ(content_hash(c.copy), content_hash(c.source));
    }
    EXPECT_EQ(snapshot(dir / "out" / "tree-copy"), snapshot(dir / "tree"));
}

// A source reached through links is copied and fingerprinted as what it leads to, never as a link.
TEST(CopyWithFingerprint, CopiesWhatALinkedSourceLeadsTo) {
    TempFolder dir;
    write_text(dir / "sets" / "a.ini", "set version");
    write_text(dir / "sets" / "tree" / "b.ini", "in a tree");
    fs::create_symlink("sets", dir / "linked-sets");
    fs::create_symlink("sets/a.ini", dir / "file-link");
    fs::create_symlink("sets/tree", dir / "tree-link");
    fs::create_directory(dir / "out");
    struct Case {
        fs::path source;
        bool folder;
        fs::path original;
    };
    const Case cases[] = {{dir / "file-link", false, dir / "sets" / "a.ini"},
                          {dir / "linked-sets" / "a.ini", false, dir / "sets" / "a.ini"},
                          {dir / "linked-sets" / "tree" / "b.ini", false, dir / "sets" / "tree" / "b.ini"},
                          {dir / "tree-link", true, dir / "sets" / "tree"},
                          {dir / "tree-link" / "", true, dir / "sets" / "tree"},
                          {dir / "sets" / "tree" / ".", true, dir / "sets" / "tree"}};
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own numbered copy under "out", so the copies never collide.
        const fs::path copy = dir / "out" / std::to_string(n++);
        const auto taken = copy_with_fingerprint(c.source, copy, c.folder);
        ASSERT_TRUE(taken.ok()) << c.source;
        EXPECT_EQ(taken.value(), content_hash(c.original)) << c.source;
        EXPECT_EQ(content_hash(c.source), content_hash(c.original)) << c.source;
        // describe_entry shows that the copy is a plain file or folder like the original, not a
        // link.
        EXPECT_EQ(describe_entry(copy), describe_entry(c.original)) << c.source;
        if (c.folder) {
            EXPECT_EQ(snapshot(copy), snapshot(c.original)) << c.source;
        }
    }
}

// A source of the wrong kind, or none, is refused before anything is made.
TEST(CopyWithFingerprint, RefusesASourceOfTheWrongKind) {
    TempFolder dir;
    write_text(dir / "a.ini", "a");
    fs::create_directory(dir / "tree");
    fs::create_symlink("a.ini", dir / "file-link");
    ::mkfifo((dir / "pipe").c_str(), 0600);
    struct Case {
        fs::path source;
        bool folder;
        int error;
    };
    // A missing source gives ENOENT. A folder or a pipe asked for as a file gives EINVAL. A file,
    // or a link to one, asked for as a folder gives ENOTDIR.
    const Case cases[] = {{dir / "missing.ini", false, ENOENT}, {dir / "tree", false, EINVAL},
                          {dir / "a.ini", true, ENOTDIR},       {dir / "file-link", true, ENOTDIR},
                          {dir / "pipe", false, EINVAL}};
    for (const Case& c : cases) {
        const auto taken = copy_with_fingerprint(c.source, dir / "copy", c.folder);
        ASSERT_FALSE(taken.ok()) << c.source;
        EXPECT_EQ(taken.error().code, c.error) << c.source;
        // symlink_status also catches a dangling link left at the copy's name, which fs::exists on
        // the path alone would not.
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "copy"))) << c.source;
    }
}

std::string repeated(std::size_t size, std::string_view pattern) {
    std::string bytes;
    // The loop may overshoot by up to one pattern's length before resize trims it, hence the extra
    // room.
    bytes.reserve(size + pattern.size());
    while (bytes.size() < size) bytes.append(pattern);
    // For example, size 5 with "xy" grows to "xyxyxy" and is cut back to "xyxyx".
    bytes.resize(size);
    return bytes;
}

// Long enough that the hashing runs beside the reading: the fingerprint, of the tree and of its copy
// as it is made, is still the hash of exactly the stream.
TEST(ContentHash, ALargeTreeGivesItsExactStreamAndSoDoesItsCopy) {
    TempFolder dir;
    // (1 << 20) - 1 is 1048575 bytes, so near_half ends on an 'x'.
    const std::string big = repeated(3 * 1024 * 1024 + 5, "0123456789abcdef-"), near_half = repeated((1 << 20) - 1, "xy");
    write_text(dir / "tree" / "a.bin", near_half);
    write_text(dir / "tree" / "B" / "big.bin", big);
    write_text(dir / "tree" / "B" / "empty", "");
    fs::create_directories(dir / "tree" / "B" / "nothing-in-here");
    fs::create_symlink("../a.bin", dir / "tree" / "B" / "link");
    write_text(dir / "tree" / "z", "last");
    // Folder "B" sorts first, before "a.bin" and "z". The link's target "../a.bin" runs straight
    // into "nothing-in-here" because a link's target has no closing NUL.
    const std::string stream = std::string("D\0B\0D\0big.bin\0F\0"sv) + big +
                               std::string("empty\0F\0link\0L\0../a.binnothing-in-here\0D\0E\0E\0a.bin\0F\0"sv) +
                               near_half + std::string("z\0F\0lastE\0"sv);
    EXPECT_EQ(content_hash(dir / "tree"), fnv1a_of(stream));
    const auto copied = copy_with_fingerprint(dir / "tree", dir / "copy", true);
    ASSERT_TRUE(copied.ok());
    EXPECT_EQ(copied.value(), fnv1a_of(stream));
    EXPECT_EQ(content_hash(dir / "copy"), fnv1a_of(stream));
    EXPECT_EQ(snapshot(dir / "copy"), snapshot(dir / "tree"));
}

// A read or copy that fails after the hashing moved to its helper fails the whole and stops the helper.
TEST(ContentHash, AFailureWhileTheHelperHashesFailsTheWholeAndStopsIt) {
    TempFolder dir;
    write_text(dir / "tree" / "a.bin", repeated(3 * 1024 * 1024, "abc"));
    write_text(dir / "tree" / "b.txt", "b");
    // The number of running threads before the loop is the level each injected failure must bring
    // it back down to.
    const std::size_t threads = running_threads();
    for (const FileOp op : {FileOp::ReadBlocks, FileOp::CopyFile}) {
        FaultyFileOps ops(real_files());
        // "b.txt" sorts after the large "a.bin", so the fault strikes once hashing is already
        // under way.
        ops.fail_matching(op, dir / "tree" / "b.txt", EIO);
        if (op == FileOp::ReadBlocks) {
            EXPECT_FALSE(content_hash(dir / "tree", ops));
        } else {
            EXPECT_FALSE(copy_with_fingerprint(dir / "tree", dir / "copy", true, ops).ok());
        }
        EXPECT_TRUE(threads_drop_to(threads));
    }
}

TEST(ContentHash, FailsWhenAnythingCannotBeRead) {
    TempFolder dir;
    write_text(dir / "tree" / "sub" / "a.txt", "a");
    // A missing path and a dangling link both give no fingerprint.
    EXPECT_FALSE(content_hash(dir / "missing"));
    fs::create_symlink("nowhere", dir / "dangling");
    EXPECT_FALSE(content_hash(dir / "dangling"));
    for (const auto& [op, path] : {std::pair{FileOp::ReadBlocks, dir / "tree" / "sub" / "a.txt"},
                                   std::pair{FileOp::ListFolder, dir / "tree" / "sub"},
                                   std::pair{FileOp::EntryInfo, dir / "tree" / "sub"}}) {
        FaultyFileOps ops(real_files());
        ops.fail_matching(op, path, EACCES);
        // An EACCES from reading a file, listing a folder or getting an entry's info, anywhere
        // below the tree, fails the whole fingerprint.
        EXPECT_FALSE(content_hash(dir / "tree", ops)) << path;
    }
}

}  // namespace
}  // namespace quendrel::testing
