#include "paths/path_parts.h"

#include <gtest/gtest.h>

namespace quendrel {
namespace {

namespace fs = std::filesystem;

// The split by hand gives exactly what std::filesystem gives once trailing slashes are dropped, on the
// spellings where a slip is easy: repeated and trailing slashes, dots, the root and its children.
TEST(PathParts, SplitMatchesTheStandardParentAndFileName) {
    const std::string texts[] = {"/home/u/.config/app.conf", "/home/u/archive.tar.gz", "/etc", "/.hidden", "//twice",
                                 "/a//b", "/a///b///", "/a/b/", "/a/./b", "/a/b/.", "/a/b/..", "/a/...", "/a/b c",
                                 "/a/\xff\xfe.conf", "relative/name", "name", ".", "..", "/", "//", ""};
    for (const std::string& text : texts) {
        std::string trimmed = text;
        while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
        const fs::path p(trimmed);
        const std::string folder = p.has_relative_path() ? p.parent_path().native() : "";
        const std::string name = p.filename() == "." || p.filename() == ".." ? "" : p.filename().native();

        const PathSplit split = split_last_name(text);
        EXPECT_EQ(split.folder, folder) << text;
        EXPECT_EQ(split.name, name) << text;
        EXPECT_EQ(parent_of(text).native(), folder) << text;
        EXPECT_EQ(name_of(text).native(), name) << text;
    }
}

}  // namespace
}  // namespace quendrel
