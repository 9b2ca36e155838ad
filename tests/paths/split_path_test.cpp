#include "paths/split_path.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quendrel {
namespace {

const std::string odd_and_plain[] = {"/home/u/.config/app.conf", "/etc", "/.hidden", "//twice", "/a//b", "/a///b///",
                                     "/a/b/", "/a/./b", "/a/b/.", "/a/b/..", "/a/...", "/a/b c", "/a/\xff\xfe.conf",
                                     "relative/name", "name", ".", "..", "/", "//", "",
                                     "/a/a-name-longer-than-fifteen-bytes.conf", "/a/name-of-22-bytes.confx",
                                     "/a/name-of-23-bytes.confxy", "/a/name-of-24-bytes.confxyz"};

// Whatever the spelling, the text comes back byte for byte, compares equal to itself only, and splits
// exactly as the whole text splits.
TEST(SplitPath, JoinsBackAndSplitsLikeTheWholeText) {
    SharedFolders shared;
    for (const std::string& text : odd_and_plain) {
        for (const SplitPath& held : {SplitPath(text), shared.split(text)}) {
            EXPECT_EQ(held.text(), text);
            EXPECT_EQ(held.size(), text.size()) << text;
            EXPECT_TRUE(held == text) << text;
            EXPECT_FALSE(held == text + "x") << text;
            EXPECT_FALSE(held == "x" + text) << text;
            EXPECT_EQ(held, SplitPath(text)) << text;
            const PathSplit whole = split_last_name(text), split = held.split();
            EXPECT_EQ(split.folder, whole.folder) << text;
            EXPECT_EQ(split.name, whole.name) << text;
        }
    }
}

// Paths split in a row share their folder's text while it stays the same, and only then.
TEST(SplitPath, PathsInOneFolderShareItsText) {
    SharedFolders shared;
    const SplitPath a = shared.split("/data/live/a.conf");
    const SplitPath b = shared.split("/data/live/b.conf");
    const SplitPath c = shared.split("/data/sets/c.conf");
    EXPECT_EQ(a.pieces().head.data(), b.pieces().head.data());
    EXPECT_NE(b.pieces().head.data(), c.pieces().head.data());
    EXPECT_EQ(b.text(), "/data/live/b.conf");
    EXPECT_EQ(c.text(), "/data/sets/c.conf");
    EXPECT_FALSE(a == b);
}

// A folder's text lives as long as the last path split in it, and a long name as long as its path, wherever copies, moves and assignments
// took the paths, on whichever thread they end; the sanitizer build sees a text freed early or never.
TEST(SplitPath, FolderTextLivesWithItsLastPath) {
    std::vector<SplitPath> kept;
    {
        SharedFolders shared;
        SplitPath first = shared.split("/data/live/a.conf");
        kept.push_back(first);
        kept.push_back(shared.split("/data/live/b.conf"));
        SplitPath moved = std::move(first);
        kept.push_back(moved);
        kept.push_back(shared.split("/data/other/a-name-held-apart-from-the-path.conf"));
        SplitPath assigned = kept.back();
        assigned = kept.front();
        kept.push_back(std::move(assigned));
    }
    std::vector<SplitPath> copies(1000, kept.front());
    std::thread elsewhere([taken = std::move(copies)]() mutable { taken.clear(); });
    std::vector<SplitPath> here(1000, kept.front());
    here.clear();
    elsewhere.join();
    const std::vector<std::string> texts{"/data/live/a.conf", "/data/live/b.conf", "/data/live/a.conf",
                                         "/data/other/a-name-held-apart-from-the-path.conf", "/data/live/a.conf"};
    ASSERT_EQ(kept.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(kept[i].text(), texts[i]);
}

// Two pieces order as their joined texts do, wherever each is cut, shared folder text or not; bytes
// above 0x7f order after the others, as in a string's compare.
TEST(PathPieces, OrderAsTheJoinedTexts) {
    const std::string texts[] = {"", "/", "/a", "/a/b", "/a/b.conf", "/a/bc", "/a/b/c", "/a\xff", "/ab", "/a b"};
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            for (std::size_t cut_a = 0; cut_a <= a.size(); ++cut_a) {
                for (std::size_t cut_b = 0; cut_b <= b.size(); ++cut_b) {
                    const PathPieces pa{std::string_view(a).substr(0, cut_a), std::string_view(a).substr(cut_a)};
                    const PathPieces pb{std::string_view(b).substr(0, cut_b), std::string_view(b).substr(cut_b)};
                    EXPECT_EQ(pa <=> pb, a.compare(b) <=> 0) << a << " | " << b << " cut " << cut_a << ", " << cut_b;
                }
            }
        }
    }
    SharedFolders shared;
    const SplitPath x = shared.split("/d/x.conf"), y = shared.split("/d/y.conf");
    EXPECT_LT(x.pieces(), y.pieces());
    EXPECT_EQ(x.pieces(), SplitPath("/d/x.conf").pieces());
}

}  // namespace
}  // namespace quendrel
