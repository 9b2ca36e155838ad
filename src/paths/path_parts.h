#pragma once
// The parts of a path: the parent and the last name, a trailing "/" ignored ("/a/b/" has parent "/a" and
// name "b"), and the names it is made of.

#include <filesystem>

#include <string>
#include <string_view>
#include <vector>

namespace quendrel {

// The names a path text is made of, in order: no empty names (repeated or trailing "/") and no "."
// (which changes nothing); ".." is kept.
std::vector<std::string> names_in(std::string_view text);

std::filesystem::path parent_of(const std::filesystem::path& path);  // empty when there is none
std::filesystem::path name_of(const std::filesystem::path& path);    // empty when there is none

}  // namespace quendrel
