#include "model/data_dir.h"

namespace quendrel {
namespace {

std::filesystem::path config_home(const UserFolders& user) {
    if (auto value = user.value("XDG_CONFIG_HOME"); value && std::filesystem::path(*value).is_absolute())
        return *value;
    std::filesystem::path home = user.home();
    // Without a usable home folder the files go to a fixed place where writing fails visibly.
    if (!home.is_absolute()) home = "/";
    return home / ".config";
}

}  // namespace

std::filesystem::path default_data_dir(const UserFolders& user) { return config_home(user) / "Quendrel"; }

}  // namespace quendrel
