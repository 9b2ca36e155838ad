#pragma once
// The folder that holds config.json and state.json.

#include <filesystem>

namespace quendrel {

// The override when one was set; else $XDG_CONFIG_HOME/Quendrel when that is an absolute folder; else
// {home}/.config/Quendrel. Never relative to the current folder unless the override is.
std::filesystem::path data_dir();

// Set from --data-dir. Only the first call counts; later ones change nothing.
void set_data_dir_override(const std::filesystem::path& folder);

}  // namespace quendrel
