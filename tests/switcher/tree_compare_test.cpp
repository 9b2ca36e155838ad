#include "switcher/tree_compare.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/fake/faulty_file_ops.h"
#include "support/real_files.h"
#include "support/temp_folder.h"
#include "switcher/fingerprint.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

// The two entries themselves, each walked in its folder held open.
bool same_content(const fs::path& a, const fs::path& b, FileOps& files = real_files()) {
    auto folder_a = files.open_folder(a.parent_path());
    auto folder_b = files.open_folder(b.parent_path());
    if (!folder_a || !folder_b) return false;
    auto walk_a = walk_entry(files, *folder_a.value(), a.filename().native());
    auto walk_b = walk_entry(files, *folder_b.value(), b.filename().native());
    return quendrel::same_content(files, *walk_a, *walk_b);
}

void make_tree(const fs::path& root) {
    write_text(root / "a.txt", "alpha");
    write_text(root / "B.txt", std::string(300 * 1024, 'b'));  // larger than one piece of the comparison
    write_text(root / "sub" / "c.txt", "");
    fs::create_symlink("../a.txt", root / "sub" / "link");
    ::mkfifo((root / "sub" / "pipe").c_str(), 0600);
}

// The comparison gives the answer the fingerprints give, for every kind of difference (and sameness)
// that the fingerprint sees or ignores.
TEST(SameContent, AgreesWithTheFingerprints) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        bool same;
    };
    const Case cases[] = {
        {"unchanged", [](const fs::path&) {}, true},
        {"mode and time only", [](const fs::path& t) { ::chmod((t / "a.txt").c_str(), 0400); }, true},
        {"last byte of a large file",
         [](const fs::path& t) { write_text(t / "B.txt", std::string(300 * 1024 - 1, 'b') + "x"); }, false},
        {"first byte", [](const fs::path& t) { write_text(t / "a.txt", "Alpha"); }, false},
        {"size", [](const fs::path& t) { write_text(t / "a.txt", "alpha!"); }, false},
        {"renamed entry", [](const fs::path& t) { fs::rename(t / "a.txt", t / "a2.txt"); }, false},
        {"extra entry", [](const fs::path& t) { write_text(t / "sub" / "d.txt", ""); }, false},
        {"missing entry", [](const fs::path& t) { fs::remove(t / "sub" / "c.txt"); }, false},
        {"link text", [](const fs::path& t) {
             fs::remove(t / "sub" / "link");
             fs::create_symlink("../B.txt", t / "sub" / "link");
         }, false},
        {"file for a link", [](const fs::path& t) {
             fs::remove(t / "sub" / "link");
             write_text(t / "sub" / "link", "../a.txt");
         }, false},
        {"empty folder for an empty file", [](const fs::path& t) {
             fs::remove(t / "sub" / "c.txt");
             fs::create_directory(t / "sub" / "c.txt");
         }, false},
        {"socket for a FIFO", [](const fs::path& t) {
             fs::remove(t / "sub" / "pipe");
             ::mknod((t / "sub" / "pipe").c_str(), S_IFSOCK | 0600, 0);
         }, false},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        make_tree(dir / "one");
        make_tree(dir / "two");
        c.change(dir / "two");
        EXPECT_EQ(same_content(dir / "one", dir / "two"), c.same) << c.name;
        const auto fingerprint = [](const fs::path& p) { return content_hash(real_files(), p); };
        EXPECT_EQ(fingerprint(dir / "one") == fingerprint(dir / "two"), c.same) << c.name;
        EXPECT_EQ(same_content(dir / "one" / "B.txt", dir / "two" / "B.txt"),
                  fingerprint(dir / "one" / "B.txt") == fingerprint(dir / "two" / "B.txt"))
            << c.name;
    }
}

// Names that are not UTF-8 are told apart by their bytes, as the file system tells them: a tree whose
// entry was renamed from one such name to another is not the tree it was, though the fingerprint, which
// takes names as UTF-8, cannot tell.
TEST(SameContent, NamesThatAreNotUtf8DifferByTheirBytes) {
    TempFolder dir;
    make_tree(dir / "one");
    make_tree(dir / "two");
    write_text(dir / "one" / "\xff.txt", "x");
    write_text(dir / "two" / "\xfe.txt", "x");
    EXPECT_FALSE(same_content(dir / "one", dir / "two"));
    fs::rename(dir / "two" / "\xfe.txt", dir / "two" / "\xff.txt");
    EXPECT_TRUE(same_content(dir / "one", dir / "two"));
}

// A link is never followed, not even the one given: an original that is a link is that link.
TEST(SameContent, LinksAreComparedAsLinksAndAnythingUnreadableDiffers) {
    TempFolder dir;
    make_tree(dir / "one");
    make_tree(dir / "two");
    fs::create_symlink(dir / "two", dir / "link");
    fs::create_symlink(dir / "two", dir / "same-link");
    EXPECT_FALSE(same_content(dir / "two", dir / "link"));
    EXPECT_TRUE(same_content(dir / "link", dir / "same-link"));
    EXPECT_FALSE(same_content(dir / "one", dir / "missing"));
    EXPECT_FALSE(same_content(dir / "one" / "a.txt", dir / "one"));
    for (const auto& [op, path] : {std::pair{FileOp::SameBytes, dir / "one" / "a.txt"},
                                   std::pair{FileOp::ListFolder, dir / "two" / "sub"},
                                   std::pair{FileOp::ReadLink, dir / "two" / "sub" / "link"}}) {
        FaultyFileOps ops(real_files());
        ops.fail_matching(op, path, EACCES);
        EXPECT_FALSE(same_content(dir / "one", dir / "two", ops)) << path;
    }
}

// Files of different sizes are told apart without reading them; the walk ends at the first difference.
TEST(SameContent, StopsAtTheFirstDifference) {
    TempFolder dir;
    make_tree(dir / "one");
    make_tree(dir / "two");
    write_text(dir / "two" / "B.txt", "short");
    FaultyFileOps ops(real_files());
    EXPECT_FALSE(same_content(dir / "one", dir / "two", ops));
    for (const FileOpCall& call : ops.calls()) {
        EXPECT_NE(call.op, FileOp::SameBytes) << call.path;
        EXPECT_NE(call.path, dir / "one" / "sub") << "walked on after the difference";
    }
}

}  // namespace
}  // namespace quendrel::testing
