/*
 * Groups a switch's plans by the device of their managed folders, so that each file system is
 * flushed once. file_systems_of walks the plans, skipping any whose live folder was already seen,
 * and keys the held managed folder by its device. flush_file_systems then syncs each file system
 * through that folder and stops at the first failure.
 */
#include "switcher/file_systems.h"

#include <cerrno>
#include <string_view>
#include <unordered_set>

#include "switcher/switch_error.h"

namespace quendrel {

Result<FileSystems, SwitchError> file_systems_of(const std::vector<ItemPlan>& plans, const TargetFolders& folders) {
    using Found = Result<FileSystems, SwitchError>;
    FileSystems found;
    // Many targets share a folder, and so a managed folder: each is spelled once.
    std::unordered_set<std::string_view> seen;
    for (const ItemPlan& plan : plans) {
        // The view points into plan.live, which outlives the loop because plans is held by the
        // caller.
        if (!seen.insert(plan.live.split().folder).second) continue;
        const std::filesystem::path managed = EntryPaths(plan).managed_folder();
        const OpenFolder* folder = folders.held(managed);
        // A managed folder that is not held is reported as ENOENT.
        if (folder == nullptr) return Found::failure(switch_error_for(folders.language(), managed, IoError{ENOENT}));
        auto info = folders.ops().folder_info(*folder);
        if (!info) return Found::failure(switch_error_for(folders.language(), managed, info.error()));
        // When two folders share a device, emplace keeps the first one found.
        found.emplace(info.value().device, folder);
    }
    return found;
}

std::set<std::uint64_t> devices_of(const FileSystems& file_systems) {
    std::set<std::uint64_t> devices;
    for (const auto& [device, folder] : file_systems) devices.insert(device);
    return devices;
}

Status<SwitchError> flush_file_systems(const FileSystems& file_systems, const TargetFolders& folders) {
    for (const auto& [device, folder] : file_systems) {
        if (auto synced = folders.ops().sync_file_system(*folder); !synced)
            return Status<SwitchError>::failure(switch_error_for(folders.language(), folder->path(), synced.error()));
    }
    return {};
}

}  // namespace quendrel
