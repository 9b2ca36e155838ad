/*
 * Builds the text of a target's managed folder and helper file paths by appending to the folder
 * and name that split_last_name yields, reserving the full length up front. Also tells whether a
 * path passes through a managed folder.
 */
#include "paths/managed_folder.h"

#include <algorithm>
#include <string>

#include "paths/path_parts.h"

namespace quendrel {
namespace {

// The managed folder's text for the target split so, as parent_of(target) / managed_folder_name
// spells it, but made without a path for each part.
std::string managed_folder_with_room(const PathSplit& target, std::size_t room) {
    std::string text;
    text.reserve(target.folder.size() + 1 + managed_folder_name.size() + room);
    append_managed_folder(text, target.folder);
    return text;
}

}  // namespace

void append_managed_folder(std::string& text, std::string_view target_folder) {
    text += target_folder;
    // No slash follows a folder that already ends in one, such as the root. An empty folder leaves
    // the managed folder's name alone.
    if (!target_folder.empty() && target_folder.back() != '/') text += '/';
    text += managed_folder_name;
}

std::filesystem::path managed_folder_of(PathText target) { return managed_folder_text(target); }

std::string managed_folder_text(PathText target) { return managed_folder_with_room(split_last_name(target.view()), 0); }

void append_helper_file_name(std::string& text, std::string_view file_name, std::string_view suffix) {
    text += file_name;
    text += '.';
    text += suffix;
}

std::string helper_file_name(std::string_view file_name, std::string_view suffix) {
    std::string name;
    append_helper_file_name(name, file_name, suffix);
    return name;
}

std::filesystem::path managed_path(PathText target, std::string_view suffix) {
    const PathSplit split = split_last_name(target.view());
    // The room covers the slash, name, dot and suffix appended below. Folder "/home/a" and name
    // "app.ini" with the backup suffix give the managed folder under "/home/a" followed by
    // "/app.ini.bakbv".
    std::string text = managed_folder_with_room(split, 1 + split.name.size() + 1 + suffix.size());
    text += '/';
    append_helper_file_name(text, split.name, suffix);
    return text;
}

bool is_in_managed_folder(PathText path) {
    const std::string_view text = path.view();
    // Each piece between slashes, the last included, is compared whole, so a name that merely
    // starts with the managed name does not count. Once no slash remains, end becomes the size and
    // the loop stops.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        if (text.substr(start, end - start) == managed_folder_name) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace quendrel
