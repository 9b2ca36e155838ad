#pragma once
// Opening a file or folder from the window, or showing it in the file manager. What cannot be opened
// is said in the status line.

#include <filesystem>

#include "app/app_state.h"

namespace quendrel {

void open_or_reveal(AppState& app, const std::filesystem::path& path, bool reveal);

}  // namespace quendrel
