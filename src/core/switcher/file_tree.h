#pragma once
// Whole files and folder trees: copy, delete, existence. Links inside a tree are copied and deleted
// as links, never followed; FIFOs and sockets are recreated, never opened; device files are refused.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "switcher/entry_identity.h"

namespace quendrel {

// Deletes the entry `name` of `in`: a file, link or whole folder, read-only ones too; a missing entry
// counts as removed. The walk goes through the folders it opens, never by path.
IoStatus remove_entry(FolderOps& ops, const OpenFolder& in, const std::string& name);

// Deletes the entry `name` of `in` as remove_entry does, only when `made` proves it the one a switch
// made or moved there (entry_identity.h), looked at on the open folder right before: a folder on the
// descriptor it is then emptied through, whatever is put at its name meanwhile. Anything else at the
// name stays as it is; so does a folder that something was put into meanwhile. Answers nothing once
// the entry is gone, or where nothing was, else the path of what stays.
IoResult<std::optional<std::filesystem::path>> remove_made_entry(FolderOps& ops, const OpenFolder& in,
                                                                 const std::string& name, const MadeProof& made);

// How deep a folder tree a switch takes: it walks and copies a tree holding one open folder per level
// of the tree, and of each tree it copies or compares at once, within the open files a process is
// usually allowed (1,024).
inline constexpr std::size_t deepest_tree_levels = 128;

// Whether the entry `name` of `in` is a folder that nests folders more than `levels` deep, the folder
// itself being the first level. The walk stops at the first folder below that depth, so it never
// holds more than `levels` open folders.
IoResult<bool> nested_deeper_than(FolderOps& ops, const OpenFolder& in, const std::string& name, std::size_t levels);

// What a user asked for outside a switch, found where the paths lead.

// Creates the destination (EEXIST when something is there) with its missing parents, then copies
// every entry of the source folder. The first failure ends the copy; what was copied so far stays.
IoStatus copy_tree(FileOps& files, const std::filesystem::path& source, const std::filesystem::path& destination);

// remove_entry of the path's last name in the folder the rest leads to.
IoStatus remove_path(FileOps& files, const std::filesystem::path& path);

// True when the path's own attributes can be read: a dangling link exists.
bool path_exists(FileOps& files, const std::filesystem::path& path);

}  // namespace quendrel
