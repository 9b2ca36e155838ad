/*
 * Compares POSIX path texts byte for byte once trailing slashes are dropped, and tells whether one
 * path equals the other or contains it by whole names.
 */
#include "paths/path_compare.h"

#include <string_view>


namespace quendrel {

std::string normalize_for_compare(const std::filesystem::path& path) {
    std::string text = path.native();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b) {
    return normalize_for_compare(a) == normalize_for_compare(b);
}

bool paths_overlap(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::string first = normalize_for_compare(a);
    const std::string second = normalize_for_compare(b);
    // On equal lengths the first text is the prefix, and equal texts pass at the size check below.
    const bool first_shorter = first.size() <= second.size();
    const std::string_view prefix = first_shorter ? first : second;
    const std::string_view longer = first_shorter ? second : first;
    if (!longer.starts_with(prefix)) return false;
    // Example: "/a" and "/a/b" overlap because the byte after the prefix is "/"; "/a" and "/ab" do
    // not; "/" overlaps every absolute path because it ends in "/".
    return longer.size() == prefix.size() || prefix.ends_with('/') || longer[prefix.size()] == '/';
}

}  // namespace quendrel
