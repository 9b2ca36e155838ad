/*
 * Holds the data folder for an elevated run after three checks: a check of the path, a walk under
 * a trust policy for the acting user, and the owner of the handle the walk ended in. Failures come
 * back as text for the user.
 */
#include "app/elevated_data_folder.h"

#include "platform/elevated.h"
#include "platform/ownership.h"
#include "switcher/folder_trust.h"
#include "switcher/trusted_walk.h"

namespace quendrel {

Result<FolderHandle, std::string> hold_elevated_data_folder(FolderOps& ops, UiLanguage language,
                                                            const std::filesystem::path& folder) {
    using Held = Result<FolderHandle, std::string>;
    if (auto checked = check_elevated_data_folder(language, folder); !checked) return Held::failure(checked.error());
    FolderTrust trust(acting_user_id(), language);
    auto walked = walk_to_folder(ops, language, folder, &trust);
    if (!walked) return Held::failure(walked.error().message);
    // What the walk ended in is what counts: the path may lead elsewhere by now.
    if (!walked.value()) return Held::failure(unusable_data_folder_text(language, folder));
    auto info = ops.folder_info(**walked.value());
    // The owner is read from the held handle, so a folder swapped after the walk cannot pass.
    if (!info || info.value().owner != acting_user_id()) {
        return Held::failure(unusable_data_folder_text(language, folder));
    }
    return std::move(*walked.value());
}

}  // namespace quendrel
