#include "switcher/source_compare.h"

#include <string>
#include <vector>

namespace quendrel {
namespace {

std::vector<std::string> components(const std::filesystem::path& path) {
    std::vector<std::string> names;
    const std::string& text = path.native();
    if (!text.empty() && text.front() == '/') names.emplace_back("/");
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        if (!name.empty() && name != ".") names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

}  // namespace

bool same_path_by_components(const std::filesystem::path& a, const std::filesystem::path& b) {
    return components(a) == components(b);
}

bool same_source(const std::optional<std::filesystem::path>& a, const std::optional<std::filesystem::path>& b) {
    if (!a || !b) return !a && !b;
    return same_path_by_components(*a, *b);
}

}  // namespace quendrel
