#pragma once
// The per-user folder that holds the instance lock and the Show and Reload channels:
// $XDG_RUNTIME_DIR/quendrel, else ~/.cache/quendrel-runtime-<machine name>, in the user's home, where
// no other user can make it first. It must be a real folder (not a link) owned by the acting user and
// closed to everyone else; anything else is refused, so no other user can listen in or block the
// program.

#include <filesystem>
#include <string>

#include "base/result.h"
#include "base/ui_language.h"
#include "platform/user_folders.h"

namespace quendrel {

// The folder, created with mode 0700 when missing. The error is worded for the user, in `language`.
Result<std::filesystem::path> runtime_folder(UiLanguage language, const UserFolders& user);

// The folder as above, but never created: senders use this, since a missing folder means nobody listens.
Result<std::filesystem::path> existing_runtime_folder(UiLanguage language, const UserFolders& user);

}  // namespace quendrel
