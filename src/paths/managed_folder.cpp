/*
 * Derives the paths of helper files kept in a managed folder beside a target. The folder sits in
 * the target's parent, and each helper takes the target's name with a dot and a suffix appended.
 */
#include "paths/managed_folder.h"

#include <string>

#include "paths/path_parts.h"

namespace quendrel {

std::filesystem::path managed_folder_of(const std::filesystem::path& target) {
    return parent_of(target) / managed_folder_name;
}

std::string helper_file_name(std::string_view file_name, std::string_view suffix) {
    std::string name(file_name);
    name += '.';
    name += suffix;
    return name;
}

std::filesystem::path managed_path(const std::filesystem::path& target, std::string_view suffix) {
    // For /a/b.txt with suffix "bak", this gives /a/<managed_folder_name>/b.txt.bak.
    return managed_folder_of(target) / helper_file_name(name_of(target).native(), suffix);
}

std::filesystem::path with_extension_appended(const std::filesystem::path& path, std::string_view suffix) {
    // Keeps the whole path, so /a/b with "tmp" gives /a/b.tmp in the same folder.
    return helper_file_name(path.native(), suffix);
}

bool is_in_managed_folder(const std::filesystem::path& path) {
    // A match on any component counts, not just on the last.
    for (const std::filesystem::path& part : path)
        if (part.native() == managed_folder_name) return true;
    return false;
}

}  // namespace quendrel
