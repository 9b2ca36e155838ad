#include "switcher/file_tree.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "paths/path_parts.h"
#include "platform/make_folders.h"
#include "platform/ownership.h"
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

namespace {

// Whether the open folder `folder`, which `info` describes, needs the write bit for its entries to go:
// one of this process's user's that is read-only. Root needs none, and changes no mode it did not make.
bool needs_write_to_empty(const EntryInfo& info) {
    const unsigned me = effective_user_id();
    return me != 0 && info.owner == me && (info.mode & owner_write) == 0;
}

// Empties the open folder that `info` describes, through the folders it opens below it: should a
// name be swapped for a link meanwhile, the walk stays in the folder it opened, and removing the name
// then fails instead of following.
IoStatus empty_folder(FolderOps& ops, const OpenFolder& folder, const EntryInfo& info) {
    // Only to let the removals below succeed; they report their own failures.
    if (needs_write_to_empty(info)) best_effort(ops.set_folder_mode(folder, info.mode | owner_write));
    auto names = ops.list_folder(folder);
    if (!names) return failed(names.error());
    for (const std::string_view entry : names.value()) {
        if (auto removed = remove_entry(ops, folder, std::string(entry)); !removed) return removed;
    }
    return {};
}

bool changed_kind(IoError error) { return error.code == ENOTDIR || error.code == ELOOP; }

}  // namespace

IoStatus remove_entry(FolderOps& ops, const OpenFolder& in, const std::string& name) {
    auto info = ops.entry_info(in, name);
    if (!info) return failed(info.error());
    if (info.value().type == EntryType::Missing) return {};
    if (info.value().type != EntryType::Folder) return ops.remove_file(in, name);
    {
        auto folder = ops.open_folder(in, name);
        if (!folder) return failed(folder.error());
        EntryInfo opened = info.value();
        // The mode lent is made from the folder opened, not from whatever the name led to before.
        if (needs_write_to_empty(opened)) {
            auto now = ops.folder_info(*folder.value());
            if (!now) return failed(now.error());
            opened = now.value();
        }
        if (auto emptied = empty_folder(ops, *folder.value(), opened); !emptied) return emptied;
    }
    return ops.remove_empty_folder(in, name);
}

// A file in a folder that another user can change is one that user could remove as well: what no one
// else could remove is what a folder holds, and a folder is emptied only through the descriptor shown
// to be the one made.
IoResult<std::optional<std::filesystem::path>> remove_made_entry(FolderOps& ops, const OpenFolder& in,
                                                                 const std::string& name, const MadeProof& made) {
    using Removed = IoResult<std::optional<std::filesystem::path>>;
    const auto stays = [&] { return Removed(std::optional(in.path() / name)); };
    auto info = ops.entry_info(in, name);
    if (!info) return Removed::failure(info.error());
    if (info.value().type == EntryType::Missing) return Removed(std::nullopt);
    if (info.value().type != EntryType::Folder) {
        auto proven = is_made_entry(ops, made, info.value(), in);
        if (!proven) return Removed::failure(proven.error());
        if (!proven.value()) return stays();
        auto removed = ops.remove_file(in, name);
        if (!removed && removed.error().code == EISDIR) return stays();
        if (!removed && removed.error().code != ENOENT) return Removed::failure(removed.error());
        return Removed(std::nullopt);
    }
    {
        auto folder = ops.open_folder(in, name);
        if (!folder && folder.error().code == ENOENT) return Removed(std::nullopt);
        if (!folder && changed_kind(folder.error())) return stays();
        if (!folder) return Removed::failure(folder.error());
        auto opened = ops.folder_info(*folder.value());
        if (!opened) return Removed::failure(opened.error());
        auto proven = is_made_entry(ops, made, opened.value(), in);
        if (!proven) return Removed::failure(proven.error());
        if (!proven.value()) return stays();
        if (auto emptied = empty_folder(ops, *folder.value(), opened.value()); !emptied)
            return Removed::failure(emptied.error());
    }
    auto removed = ops.remove_empty_folder(in, name);
    if (removed || removed.error().code == ENOENT) return Removed(std::nullopt);
    // Something was put into it, or at its name, meanwhile.
    if (removed.error().code == ENOTEMPTY || removed.error().code == EEXIST || changed_kind(removed.error()))
        return stays();
    return Removed::failure(removed.error());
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
