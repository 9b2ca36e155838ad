/*
 * Splits path texts into names and finds a path's parent and last name, trimming trailing slashes
 * first.
 */
#include "paths/path_parts.h"

namespace quendrel {
namespace {

std::filesystem::path without_trailing_slashes(const std::filesystem::path& path) {
    std::string text = path.native();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::vector<std::string> names_in(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // The <= lets the piece after the last slash be read; for "a/", that piece is empty and
    // skipped, and an empty text yields no names.
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view name = text.substr(start, end - start);
        if (!name.empty() && name != ".") names.emplace_back(name);
        start = end + 1;
    }
    return names;
}

std::filesystem::path parent_of(const std::filesystem::path& path) {
    const std::filesystem::path trimmed = without_trailing_slashes(path);
    // An empty path or the root "/" has no relative part and so has no parent.
    if (!trimmed.has_relative_path()) return {};
    return trimmed.parent_path();
}

std::filesystem::path name_of(const std::filesystem::path& path) {
    const std::filesystem::path name = without_trailing_slashes(path).filename();
    if (name == "." || name == "..") return {};
    return name;
}

}  // namespace quendrel
