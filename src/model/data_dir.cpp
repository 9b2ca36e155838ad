#include "model/data_dir.h"

#include <mutex>
#include <optional>

#include "platform/user_folders.h"

namespace quendrel {
namespace {

std::mutex override_mutex;
std::optional<std::filesystem::path> data_dir_override;

std::filesystem::path config_home() {
    if (auto value = environment_value("XDG_CONFIG_HOME"); value && std::filesystem::path(*value).is_absolute())
        return *value;
    std::filesystem::path home = home_folder();
    // Without a usable home folder the files go to a fixed place where writing fails visibly.
    if (!home.is_absolute()) home = "/";
    return home / ".config";
}

}  // namespace

std::filesystem::path data_dir() {
    {
        std::lock_guard lock(override_mutex);
        if (data_dir_override) return *data_dir_override;
    }
    return config_home() / "Quendrel";
}

void set_data_dir_override(const std::filesystem::path& folder) {
    std::lock_guard lock(override_mutex);
    if (!data_dir_override) data_dir_override = folder;
}

}  // namespace quendrel
