#pragma once
// The folder that holds config.json and state.json when --data-dir names none.

#include <filesystem>

#include "platform/user_folders.h"

namespace quendrel {

// $XDG_CONFIG_HOME/Quendrel when that is an absolute folder; else {home}/.config/Quendrel. Never
// relative to the current folder.
std::filesystem::path default_data_dir(const UserFolders& user);

}  // namespace quendrel
