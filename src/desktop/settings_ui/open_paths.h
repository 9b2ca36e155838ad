#pragma once
// Opening a file or folder from the window, or showing it in the file manager. What the desktop does
// not open is said in an error box once that is known.

#include <filesystem>

#include "app/app_context.h"

namespace quendrel {

void open_or_reveal(AppContext& context, const std::filesystem::path& path, bool reveal);

}  // namespace quendrel
