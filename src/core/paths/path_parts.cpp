#include "paths/path_parts.h"

namespace quendrel {
namespace {

std::string_view without_trailing_slashes(std::string_view text) {
    while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    return text;
}

}  // namespace

// As std::filesystem::path splits a POSIX path with parent_path and filename, once trailing slashes are
// dropped: the name is what follows the last "/", the folder what precedes the run of slashes before
// it, "/" itself where nothing does. The root has neither, and "." or ".." is no name, though its
// folder is the text before it.
PathSplit split_last_name(std::string_view path) {
    const std::string_view text = without_trailing_slashes(path);
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos) return {{}, text == "." || text == ".." ? std::string_view{} : text};
    const std::string_view name = text.substr(slash + 1);
    if (name.empty()) return {};  // the root
    std::string_view folder = text.substr(0, slash);
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    if (folder.empty()) folder = text.substr(0, 1);  // "/"
    return {folder, name == "." || name == ".." ? std::string_view{} : name};
}

std::vector<std::string> names_in(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view name = text.substr(start, end - start);
        if (!name.empty() && name != ".") names.emplace_back(name);
        start = end + 1;
    }
    return names;
}

std::filesystem::path parent_of(PathText path) { return std::filesystem::path(split_last_name(path.view()).folder); }

std::filesystem::path name_of(PathText path) { return std::filesystem::path(split_last_name(path.view()).name); }

std::string listed_paths(const std::vector<std::filesystem::path>& paths) {
    std::string text;
    for (const std::filesystem::path& p : paths) text += (text.empty() ? "" : ", ") + p.native();
    return text;
}

}  // namespace quendrel
