#pragma once
// Whole files and folder trees: copy, delete, existence. Links inside a tree are copied and deleted
// as links, never followed; FIFOs and sockets are recreated, never opened; device files are refused.

#include <filesystem>

#include "platform/file_ops.h"

namespace quendrel {

// A folder copy (`copy_tree`) when `folder` is set, else one file replacing an existing destination
// file. A link given as `source` stands for what it leads to.
IoStatus copy_path(const std::filesystem::path& source, const std::filesystem::path& destination, bool folder);

// Creates the destination (EEXIST when something is there) with its missing parents, then copies
// every entry. The first failure ends the copy; what was copied so far stays.
IoStatus copy_tree(const std::filesystem::path& source, const std::filesystem::path& destination);

// Deletes a file, link or whole folder, read-only ones too; a missing path counts as removed.
IoStatus remove_path(const std::filesystem::path& path);

// True when the path's own attributes can be read: a dangling link exists.
bool path_exists(const std::filesystem::path& path);

// Like path_exists, but a failure to look is reported instead of taken for "missing".
IoResult<bool> checked_path_exists(const std::filesystem::path& path);

// Creates the folder and its missing parents; answers the folders it created, outermost first.
IoResult<std::vector<std::filesystem::path>> make_folders(const std::filesystem::path& folder);

}  // namespace quendrel
