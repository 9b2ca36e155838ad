#pragma once
// Whole files and folder trees: copy, delete, existence. Links inside a tree are copied and deleted
// as links, never followed; FIFOs and sockets are recreated, never opened; device files are refused.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_ops.h"

namespace quendrel {

// Deletes the entry `name` of `in`: a file, link or whole folder, read-only ones too; a missing entry
// counts as removed. The walk goes through the folders it opens, never by path.
IoStatus remove_entry(FolderOps& ops, const OpenFolder& in, const std::string& name);

// What a user asked for outside a switch, found where the paths lead.

// Creates the destination (EEXIST when something is there) with its missing parents, then copies
// every entry of the source folder. The first failure ends the copy; what was copied so far stays.
IoStatus copy_tree(FileOps& files, const std::filesystem::path& source, const std::filesystem::path& destination);

// remove_entry of the path's last name in the folder the rest leads to.
IoStatus remove_path(FileOps& files, const std::filesystem::path& path);

// True when the path's own attributes can be read: a dangling link exists.
bool path_exists(FileOps& files, const std::filesystem::path& path);

}  // namespace quendrel
