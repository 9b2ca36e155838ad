#pragma once
// Writes a whole file so that readers see the old or the new content, never a mix: a temporary file
// beside it is created anew, written and flushed, renamed over the target, and the folder flushed. A
// link at the target is replaced, never followed.

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_ops.h"

namespace quendrel {

// `name` in `folder`, held open: a folder swapped for a link meanwhile changes nothing this does.
IoStatus replace_file(FileOps& files, const OpenFolder& folder, const std::string& name, std::string_view bytes);

// The file at `target`, in the folder its path leads to now.
IoStatus replace_file(FileOps& files, const std::filesystem::path& target, std::string_view bytes);

}  // namespace quendrel
