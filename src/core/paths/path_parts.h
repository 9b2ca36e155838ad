#pragma once
// The parts of a path: the parent and the last name, a trailing "/" ignored ("/a/b/" has parent "/a" and
// name "b"), and the names it is made of.

#include <filesystem>

#include <string>
#include <string_view>
#include <vector>

namespace quendrel {

// A path's text, taken alike from a std::filesystem::path or a plain string, so that code that only
// looks at the text builds no path (parsed into parts, allocated) from a string; implicit, so that
// callers holding either compile unchanged. A parameter type only: it views the caller's text, which
// lives until the call returns.
class PathText {
public:
    PathText(const std::filesystem::path& path) : text_(path.native()) {}
    PathText(const std::string& text) : text_(text) {}
    PathText(std::string_view text) : text_(text) {}
    PathText(const char* text) : text_(text) {}

    std::string_view view() const { return text_; }

private:
    std::string_view text_;
};

// The folder a path lies in and its last name, as views into its text: what parent_of and name_of
// answer, split by hand.
struct PathSplit {
    std::string_view folder;  // empty when there is none
    std::string_view name;    // empty when there is none
};
PathSplit split_last_name(std::string_view path);

// The names a path text is made of, in order: no empty names (repeated or trailing "/") and no "."
// (which changes nothing); ".." is kept.
std::vector<std::string> names_in(std::string_view text);

std::filesystem::path parent_of(PathText path);  // empty when there is none
std::filesystem::path name_of(PathText path);    // empty when there is none

// The paths as a message names them: one after another, separated by ", ".
std::string listed_paths(const std::vector<std::filesystem::path>& paths);

}  // namespace quendrel
