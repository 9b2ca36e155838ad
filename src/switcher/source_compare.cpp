/*
 * Path equality compares the lists of names that names_in splits out, not the raw text.
 */
#include "switcher/source_compare.h"

#include <string>
#include <vector>

#include "paths/path_parts.h"

namespace quendrel {
namespace {

std::vector<std::string> components(const std::filesystem::path& path) {
    const std::string& text = path.native();
    std::vector<std::string> names;
    // A leading "/" becomes a name of its own, so "/a" and "a" never match.
    if (!text.empty() && text.front() == '/') names.emplace_back("/");
    for (std::string& name : names_in(text)) names.push_back(std::move(name));
    return names;
}

}  // namespace

bool same_path_by_components(const std::filesystem::path& a, const std::filesystem::path& b) {
    return components(a) == components(b);
}

bool same_source(const std::optional<std::filesystem::path>& a, const std::optional<std::filesystem::path>& b) {
    // If one is absent and the other present, they differ; if both are absent, they match.
    if (!a || !b) return !a && !b;
    return same_path_by_components(*a, *b);
}

}  // namespace quendrel
