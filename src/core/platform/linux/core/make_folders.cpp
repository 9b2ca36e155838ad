#include "platform/make_folders.h"

#include <cerrno>

namespace quendrel {

IoStatus make_folders(FileOps& files, const std::filesystem::path& folder, std::uint32_t mode) {
    if (folder.empty()) return {};
    // Links are followed: users link their configuration folders to where they keep them.
    auto info = files.resolved_info(folder);
    if (!info) return IoStatus::failure(info.error());
    if (info.value().type == EntryType::Folder) return {};
    if (info.value().type != EntryType::Missing) return IoStatus::failure(IoError{ENOTDIR});
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        if (auto parents = make_folders(files, folder.parent_path()); !parents) return parents;
    }
    auto made = files.make_folder(folder, mode);
    if (made || made.error().code != EEXIST) return made;
    // Another process may have made it meanwhile.
    auto now = files.resolved_info(folder);
    return now && now.value().type == EntryType::Folder ? IoStatus{} : made;
}

}  // namespace quendrel
