#include "model/data_dir.h"

#include "platform/user_folders.h"

namespace quendrel {
namespace {

std::filesystem::path config_home() {
    if (auto value = environment_value("XDG_CONFIG_HOME"); value && std::filesystem::path(*value).is_absolute())
        return *value;
    std::filesystem::path home = home_folder();
    // Without a usable home folder the files go to a fixed place where writing fails visibly.
    if (!home.is_absolute()) home = "/";
    return home / ".config";
}

}  // namespace

std::filesystem::path default_data_dir() { return config_home() / "Quendrel"; }

}  // namespace quendrel
