#pragma once
// Writes a whole file so that readers see the old or the new content, never a mix: a temporary file
// beside it is written and flushed, renamed over the target, and the folder flushed. A link at the
// target is replaced, never followed.

#include <filesystem>
#include <string_view>

#include "platform/file_ops.h"

namespace quendrel {

IoStatus replace_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace quendrel
