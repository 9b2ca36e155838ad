/*
 * The default data folder is a Quendrel subfolder of the user's configuration folder.
 */
#include "model/data_dir.h"

namespace quendrel {

std::filesystem::path default_data_dir(const UserFolders& user) { return user.config_home() / "Quendrel"; }

}  // namespace quendrel
