#pragma once
// The hidden folder beside each target that holds its backup and the helper files of a switch.

#include <filesystem>
#include <string>
#include <string_view>

#include "paths/path_parts.h"

namespace quendrel {

inline constexpr std::string_view managed_folder_name = ".quendrel";

// Suffixes of a target's helper files in the managed folder.
inline constexpr std::string_view backup_suffix = "bakbv";        // the original, kept while a set is live
inline constexpr std::string_view absent_suffix = "absent";       // marker: there was no original
inline constexpr std::string_view new_suffix = "new";             // staged copy of the wanted version
inline constexpr std::string_view old_suffix = "old";             // the set version moved aside
inline constexpr std::string_view backup_old_suffix = "bakbv.old";  // the previous backup moved aside
inline constexpr std::string_view absent_old_suffix = "absent.old"; // the superseded marker
inline constexpr std::string_view helper_suffixes[] = {backup_suffix, absent_suffix,     new_suffix,
                                                       old_suffix,    backup_old_suffix, absent_old_suffix};

// "{file name}.{suffix}": the name of a target's helper file in its managed folder.
std::string helper_file_name(std::string_view file_name, std::string_view suffix);
// The same added to `text`.
void append_helper_file_name(std::string& text, std::string_view file_name, std::string_view suffix);

// "{target folder}/.quendrel" added to `text`: the managed folder of a target in that folder.
void append_managed_folder(std::string& text, std::string_view target_folder);

// "{parent}/.quendrel" for an expanded target path.
std::filesystem::path managed_folder_of(PathText target);
// The same as text, for code that needs no path of it.
std::string managed_folder_text(PathText target);

// "{parent}/.quendrel/{file name}.{suffix}" for an expanded target path.
std::filesystem::path managed_path(PathText target, std::string_view suffix);

// Whether any folder or file name along the path is the managed folder's name. Read from the text as it
// is: config.json's check looks at thousands of paths.
bool is_in_managed_folder(PathText path);

}  // namespace quendrel
