#pragma once
// The per-user folder that holds the instance lock and the Show and Reload channels:
// $XDG_RUNTIME_DIR/quendrel when that is the user's own private folder, else
// ~/.cache/quendrel-runtime-<machine name>, in the user's home, where no other user can make it first.
// It must be a real folder (not a link) owned by the acting user and closed to everyone else; anything
// else is refused, so no other user can listen in or block the program.

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/ui_language.h"
#include "platform/user_folders.h"

namespace quendrel {

// $XDG_RUNTIME_DIR in its plain form when it is the user's own private folder, as the base directory
// rules ask of it: an absolute path to a folder (not a link) of the acting user, closed to everyone
// else. Nothing otherwise: a folder others share is not used, as if the variable were unset.
std::optional<std::filesystem::path> session_runtime_folder(const UserFolders& user);

// The folder, created with mode 0700 when missing. The error is worded for the user, in `language`.
Result<std::filesystem::path> runtime_folder(UiLanguage language, const UserFolders& user);

// The folder as above, but never created: senders use this, since a missing folder means nobody listens.
Result<std::filesystem::path> existing_runtime_folder(UiLanguage language, const UserFolders& user);

}  // namespace quendrel
