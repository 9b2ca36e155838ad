#include "app/legacy_names.h"

#include <string>
#include <unordered_set>

#include "paths/managed_folder.h"
#include "paths/path_parts.h"
#include "paths/stored_path.h"
#include "platform/autostart.h"
#include "platform/file_ops.h"
#include "switcher/folder_trust.h"
#include "switcher/trusted_walk.h"

namespace quendrel {
namespace {

// Renames the folder `legacy` of `in` to `current`, where nothing is: a current folder is never
// replaced, and what is renamed is the very entry looked at in the folder held open. Only the user's
// own legacy folder moves (or root's, in a folder of root's), and only where a switch would work on it:
// another user's entry is never touched, whoever runs.
void rename_legacy_folder(FolderOps& ops, FolderTrust& trust, const OpenFolder& in, const std::string& legacy,
                          const std::string& current) {
    const auto folder = ops.folder_info(in);
    const auto info = ops.entry_info(in, legacy);
    if (!folder || !info || info.value().type != EntryType::Folder) return;
    const unsigned owner = info.value().owner;
    if (owner != trust.user() && !(owner == 0 && folder.value().owner == 0)) return;
    if (!trust.accepts(in, folder.value(), {info.value(), EntryInfo{}})) return;
    best_effort(ops.rename(in, legacy, in, current));
}

}  // namespace

void migrate_legacy_data_folder(const CoreContext& core) {
    // Found where its path leads, as the data folder itself is.
    auto parent = core.files.open_folder(core.data_folder.parent_path());
    FolderTrust trust(core.files, core.identity.user, UiLanguage::English);
    if (parent)
        rename_legacy_folder(core.files, trust, *parent.value(), "Brisvane", core.data_folder.filename().native());
}

void migrate_legacy_names(const CoreContext& core, const std::vector<Program>& programs) {
    migrate_legacy_managed_folders(core, programs);
    migrate_legacy_autostart(core.files, core.folders);
}

void migrate_legacy_managed_folders(const CoreContext& core, const std::vector<Program>& programs) {
    FolderOps& ops = core.files;
    const UserFolders& user = core.folders;
    std::unordered_set<std::string> looked_at;  // many targets share a folder
    // A folder that cannot be reached is left as it is, unreported: the language of its reason does not matter.
    FolderTrust trust(ops, core.identity.user, UiLanguage::English);
    for (const Program& program : programs) {
        for (const Target& target : program.targets) {
            const std::filesystem::path parent = parent_of(expand_path(user, target.path));
            if (!parent.is_absolute()) continue;  // never a folder relative to wherever we were started
            if (!looked_at.insert(parent.native()).second) continue;
            // Reached as a switch reaches it.
            const auto folder = walk_to_folder(ops, UiLanguage::English, parent, &trust);
            if (folder && folder.value())
                rename_legacy_folder(ops, trust, **folder.value(), ".brisvane", std::string(managed_folder_name));
        }
    }
}

}  // namespace quendrel
