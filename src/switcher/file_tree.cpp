/*
 * Copies, removes and creates paths through file_ops(). Folders are copied by streaming the tree.
 * Removal works depth first, after clear_readonly has given owner write permission to every entry.
 * Folders are created parent first. Existence checks either fold errors into false or report them.
 */
#include "switcher/file_tree.h"

#include <cerrno>

#include "switcher/tree_stream.h"

namespace quendrel {
namespace {

// Owner write bit of a POSIX-style mode.
constexpr std::uint32_t owner_write = 0200;

IoStatus failed(IoError error) { return IoStatus::failure(error); }

IoStatus remove_tree(const std::filesystem::path& path) {
    auto info = file_ops().entry_info(path);
    if (!info) return failed(info.error());
    if (info.value().type == EntryType::Missing) return {};
    // Anything that is not a folder, links included, is removed as a single entry.
    if (info.value().type != EntryType::Folder) return file_ops().remove_file(path);
    auto names = file_ops().list_folder(path);
    if (!names) return failed(names.error());
    for (const auto& name : names.value()) {
        if (auto removed = remove_tree(path / name); !removed) return removed;
    }
    // A folder is removed only after all of its entries; the first failure stops the removal and
    // leaves the rest in place.
    return file_ops().remove_empty_folder(path);
}

}  // namespace

IoStatus copy_path(const std::filesystem::path& source, const std::filesystem::path& destination, bool folder) {
    // Links in the source are resolved first, so the copy takes what the link leads to.
    auto resolved = file_ops().resolve_links(source);
    if (!resolved) return failed(resolved.error());
    if (folder) return copy_tree(resolved.value(), destination);
    return file_ops().copy_file(resolved.value(), destination);
}

IoStatus copy_tree(const std::filesystem::path& source, const std::filesystem::path& destination) {
    auto info = file_ops().entry_info(source);
    if (!info) return failed(info.error());
    if (info.value().type != EntryType::Folder) return failed(IoError{ENOTDIR});
    return stream_entry(source, info.value(), &destination, nullptr);
}

IoStatus remove_path(const std::filesystem::path& path) {
    // Read-only entries are made writable first, so their mode does not stand in the way of
    // removing them.
    clear_readonly(path);
    return remove_tree(path);
}

void clear_readonly(const std::filesystem::path& path) {
    auto info = file_ops().entry_info(path);
    if (!info) return;
    const EntryType type = info.value().type;
    // A link's mode is its target's: changing it would follow the link.
    if (type == EntryType::Missing || type == EntryType::Link) return;
    if (type == EntryType::Folder) {
        // Failures of set_mode and list_folder are ignored here; clearing is best effort.
        if ((info.value().mode & owner_write) == 0) best_effort(file_ops().set_mode(path, info.value().mode | owner_write));
        if (auto names = file_ops().list_folder(path)) {
            for (const auto& name : names.value()) clear_readonly(path / name);
        }
        return;
    }
    if ((info.value().mode & owner_write) == 0) best_effort(file_ops().set_mode(path, info.value().mode | owner_write));
}

bool path_exists(const std::filesystem::path& path) {
    auto exists = checked_path_exists(path);
    // An error reading the entry counts as not existing; checked_path_exists keeps the error
    // instead.
    return exists.ok() && exists.value();
}

IoResult<bool> checked_path_exists(const std::filesystem::path& path) {
    auto info = file_ops().entry_info(path);
    if (!info) return IoResult<bool>::failure(info.error());
    return info.value().type != EntryType::Missing;
}

IoResult<std::vector<std::filesystem::path>> make_folders(const std::filesystem::path& folder) {
    using Made = IoResult<std::vector<std::filesystem::path>>;
    auto info = file_ops().entry_info(folder);
    if (!info) return Made::failure(info.error());
    if (info.value().type == EntryType::Folder) return std::vector<std::filesystem::path>{};
    std::vector<std::filesystem::path> made;
    // Parents are made only for a missing path whose parent differs from itself, which ends the
    // recursion at the root. For example, with /a present, /a/b/c makes /a/b, then /a/b/c, and
    // returns {/a/b, /a/b/c}.
    if (info.value().type == EntryType::Missing && folder.has_relative_path() && folder.has_parent_path() &&
        folder.parent_path() != folder) {
        auto parents = make_folders(folder.parent_path());
        if (!parents) return parents;
        made = std::move(parents.value());
    }
    if (auto created = file_ops().make_folder(folder); !created) return Made::failure(created.error());
    made.push_back(folder);
    return made;
}

}  // namespace quendrel
