#pragma once
// Writing a data file so that a reader sees either the old or the new content, never a part.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string_view>
#include <utility>

#include "platform/file_ops.h"

namespace quendrel {

// The file a data file's name stands for: itself, or the file it links to. A data file that is a link
// (kept with the user's other dotfiles, say) is read and written through it and stays a link; a run for
// another user (an elevated one) refuses it (ELOOP).
IoResult<std::filesystem::path> data_file_behind(FileOps& files, const std::filesystem::path& path);

// Creates the data folder where it is missing, with its parents: closed to everyone but its owner (mode
// 0700), as each data file in it is.
IoStatus make_data_folder(FileOps& files, const std::filesystem::path& folder);

// Creates the folder as make_data_folder does, creates "{name}.{pid}.tmp" there anew (never opening what is
// there) and flushes it, renames it over `name` and flushes the folder. The first failure ends it; the
// temporary file is then removed.
IoStatus write_data_file(FileOps& files, const std::filesystem::path& folder, std::string_view name,
                         std::string_view bytes);
// The same, its bytes written piece by piece as `bytes` makes them.
IoStatus write_data_file(FileOps& files, const std::filesystem::path& folder, std::string_view name,
                         ByteSource& bytes);
// The same for a cache, whose loss in a crash costs only work done again: nothing is flushed, and its
// bytes are written piece by piece as `bytes` makes them. A reader still sees the old content or the
// new one whole, since the rename replaces it at once.
IoStatus write_cache_file(FileOps& files, const std::filesystem::path& folder, std::string_view name,
                          ByteSource& bytes);

// A data file's new content, written beside it as "{name}.{pid}.tmp" but not yet in its place, so that
// the flush of a whole file system that comes anyway makes its bytes durable with everything else
// written there. Where that flush does not reach, the temporary file is flushed as write_data_file
// flushes it. `commit` renames it over the data file and flushes the folder; dropped uncommitted, the
// temporary file is removed.
class PendingDataFile {
public:
    PendingDataFile(PendingDataFile&& other) noexcept;
    PendingDataFile& operator=(PendingDataFile&&) = delete;
    ~PendingDataFile();
    [[nodiscard]] IoStatus commit();

    // `flushed_later`: the devices of the file systems the caller flushes before it commits.
    static IoResult<PendingDataFile> write(FileOps& files, const std::filesystem::path& folder, std::string_view name,
                                           ByteSource& bytes, const std::set<std::uint64_t>& flushed_later);

private:
    PendingDataFile(FileOps& files, std::filesystem::path temporary, std::filesystem::path target);
    FileOps* files_;
    std::filesystem::path temporary_;  // empty once committed or moved from
    std::filesystem::path target_;
};

// The bytes of a text already made, as one piece.
class TextBytes final : public ByteSource {
public:
    explicit TextBytes(std::string_view text) : text_(text) {}
    std::string_view next() override { return std::exchange(text_, {}); }

private:
    std::string_view text_;
};

// Removes the temporary files "{name}.{pid}.tmp" of the given data files that processes which no longer
// run left in the folder when they were killed while writing. Failures are ignored.
void remove_stale_temporary_files(FileOps& files, const std::filesystem::path& folder,
                                  std::initializer_list<std::string_view> names);

}  // namespace quendrel
