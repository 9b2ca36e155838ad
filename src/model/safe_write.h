#pragma once
// Writing a data file so that a reader sees either the old or the new content, never a part.

#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "platform/file_ops.h"

namespace quendrel {

// The file a data file's name stands for: itself, or the file it links to. A data file that is a link
// (kept with the user's other dotfiles, say) is read and written through it and stays a link; a run for
// another user (an elevated one) refuses it (ELOOP).
IoResult<std::filesystem::path> data_file_behind(FileOps& files, const std::filesystem::path& path);

// Creates the folder with its parents, creates "{name}.{pid}.tmp" there anew (never opening what is
// there) and flushes it, renames it over `name` and flushes the folder. The first failure ends it; the
// temporary file is then removed.
IoStatus write_data_file(FileOps& files, const std::filesystem::path& folder, std::string_view name,
                         std::string_view bytes);
// The same for a cache, whose loss in a crash costs only work done again: nothing is flushed, and its
// bytes are written piece by piece as `bytes` makes them. A reader still sees the old content or the
// new one whole, since the rename replaces it at once.
IoStatus write_cache_file(FileOps& files, const std::filesystem::path& folder, std::string_view name,
                          ByteSource& bytes);

// Removes the temporary files "{name}.{pid}.tmp" of the given data files that processes which no longer
// run left in the folder when they were killed while writing. Failures are ignored.
void remove_stale_temporary_files(FileOps& files, const std::filesystem::path& folder,
                                  std::initializer_list<std::string_view> names);

}  // namespace quendrel
