#include "switcher/file_tree.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "paths/path_parts.h"
#include "platform/make_folders.h"
#include "platform/source_reader.h"
#include "switcher/tree_stream.h"

namespace quendrel {
namespace {

constexpr std::uint32_t owner_write = 0200;

IoStatus failed(IoError error) { return IoStatus::failure(error); }

// Runs `action` on the entry through the folder that holds it; a missing folder means a missing entry.
template <class Action>
IoStatus in_parent(FileOps& files, const std::filesystem::path& path, Action action) {
    const std::filesystem::path name = name_of(path);
    if (name.empty()) return failed(IoError{EINVAL});
    auto folder = files.open_folder(parent_of(path));
    if (!folder) return folder.error().code == ENOENT ? IoStatus{} : failed(folder.error());
    return action(*folder.value(), name.native());
}

}  // namespace

// One walk: a folder its owner cannot write gets the write bit on the way down, so that its entries
// can go. A file needs no write bit of its own to be deleted.
IoStatus remove_entry(FolderOps& ops, const OpenFolder& in, const std::string& name) {
    auto info = ops.entry_info(in, name);
    if (!info) return failed(info.error());
    if (info.value().type == EntryType::Missing) return {};
    if (info.value().type != EntryType::Folder) return ops.remove_file(in, name);
    {
        // Emptied through the open folder: should the name be swapped for a link meanwhile, the walk
        // stays in the folder it opened, and removing the name then fails instead of following.
        auto folder = ops.open_folder(in, name);
        if (!folder) return failed(folder.error());
        // Only to let the removal below succeed; that removal reports its own failure.
        if ((info.value().mode & owner_write) == 0)
            best_effort(ops.set_folder_mode(*folder.value(), info.value().mode | owner_write));
        auto names = ops.list_folder(*folder.value());
        if (!names) return failed(names.error());
        for (const std::string_view entry : names.value()) {
            if (auto removed = remove_entry(ops, *folder.value(), std::string(entry)); !removed) return removed;
        }
    }
    return ops.remove_empty_folder(in, name);
}

IoResult<bool> nested_deeper_than(FolderOps& ops, const OpenFolder& in, const std::string& name, std::size_t levels) {
    auto walk = walk_entry(ops, in, name);
    std::size_t depth = 0;
    for (;;) {
        auto next = walk->next();
        if (!next) return IoResult<bool>::failure(next.error());
        if (!next.value()) return false;
        if (next.value()->folder_end) {
            --depth;
        } else if (next.value()->info.type == EntryType::Folder && ++depth > levels) {
            return true;  // before the walk opens it
        }
    }
}

IoStatus copy_tree(FileOps& files, const std::filesystem::path& source, const std::filesystem::path& destination) {
    DirectSourceReader reader(files);
    auto walk = reader.walk(source);
    if (!walk) return failed(walk.error());
    auto first = first_entry(*walk.value());
    if (!first) return failed(first.error());
    if (first.value().info.type != EntryType::Folder) return failed(IoError{ENOTDIR});
    const std::filesystem::path name = name_of(destination);
    if (name.empty()) return failed(IoError{EINVAL});
    if (auto made = make_folders(files, parent_of(destination)); !made) return failed(made.error());
    auto folder = files.open_folder(parent_of(destination));
    if (!folder) return failed(folder.error());
    const InFolder to{folder.value().get(), name.native()};
    return stream_entry(files, *walk.value(), first.value(), &to, nullptr);
}

IoStatus remove_path(FileOps& files, const std::filesystem::path& path) {
    return in_parent(files, path, [&files](const OpenFolder& in, const std::string& name) {
        return remove_entry(files, in, name);
    });
}

bool path_exists(FileOps& files, const std::filesystem::path& path) {
    auto info = files.entry_info(path);
    return info.ok() && info.value().type != EntryType::Missing;
}

}  // namespace quendrel
