/*
 * Renames folders that still carry legacy names, once for the data folder and once for each
 * distinct parent folder of the programs' targets, then migrates the autostart entry. A rename
 * happens only when the legacy entry is a folder and the current name is confirmed missing, so
 * existing data is never overwritten; a failed rename is ignored.
 */
#include "app/legacy_names.h"

#include <string>
#include <unordered_set>

#include "paths/managed_folder.h"
#include "paths/stored_path.h"
#include "platform/autostart.h"
#include "platform/file_ops.h"

namespace quendrel {
namespace {

bool is_folder(const std::filesystem::path& path) {
    const auto info = file_ops().entry_info(path);
    return info && info.value().type == EntryType::Folder;
}

bool is_missing(const std::filesystem::path& path) {
    const auto info = file_ops().entry_info(path);
    // An entry that cannot be read is not counted as missing, so it blocks the rename.
    return info && info.value().type == EntryType::Missing;
}

void rename_legacy_folder(const std::filesystem::path& legacy, const std::filesystem::path& current) {
    if (is_folder(legacy) && is_missing(current)) (void)file_ops().rename(legacy, current);
}

}  // namespace

void migrate_legacy_data_folder(const std::filesystem::path& data_folder) {
    rename_legacy_folder(data_folder.parent_path() / "Brisvane", data_folder);
}

void migrate_legacy_names(const std::vector<Program>& programs) {
    std::unordered_set<std::string> looked_at;  // many targets share a folder
    for (const Program& program : programs) {
        for (const Target& target : program.targets) {
            const std::filesystem::path parent = expand_path(target.path).parent_path();
            if (!parent.is_absolute()) continue;  // never a folder relative to wherever we were started
            // insert returns false for a parent already seen, so each folder is checked once.
            if (!looked_at.insert(parent.native()).second) continue;
            rename_legacy_folder(parent / ".brisvane", parent / managed_folder_name);
        }
    }
    migrate_legacy_autostart();
}

}  // namespace quendrel
