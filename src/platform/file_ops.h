#pragma once
// The one door of the core to the file system. Every step that the core takes on disk is one call
// here, so a test double can fail any single step with a chosen error number.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace quendrel {

// A failed system call: the error number as the system reported it.
struct IoError {
    int code = 0;
    bool operator==(const IoError&) const = default;
};

template <class T>
using IoResult = Result<T, IoError>;
using IoStatus = Status<IoError>;

enum class EntryType { Missing, File, Folder, Link, Fifo, Socket, Device };

struct EntryInfo {
    EntryType type = EntryType::Missing;
    std::uint32_t mode = 0;  // permission bits
    std::uint64_t size = 0;
};

using BlockObserver = std::function<void(std::span<const unsigned char>)>;

class FileOps {
public:
    virtual ~FileOps() = default;

    // The entry itself, never what a link points to. A missing entry is type Missing, not an error.
    virtual IoResult<EntryInfo> entry_info(const std::filesystem::path& path) = 0;
    // What the path leads to, following links; a dangling link is type Missing.
    virtual IoResult<EntryInfo> resolved_info(const std::filesystem::path& path) = 0;
    // The absolute path with every link resolved.
    virtual IoResult<std::filesystem::path> resolve_links(const std::filesystem::path& path) = 0;
    // Names of a folder's entries (no "." or ".."), in the order the system lists them.
    virtual IoResult<std::vector<std::string>> list_folder(const std::filesystem::path& path) = 0;

    virtual IoResult<std::string> read_file(const std::filesystem::path& path) = 0;
    // Hands the file's bytes to `block` in large pieces; a special file is refused, never opened.
    virtual IoStatus read_blocks(const std::filesystem::path& path, const BlockObserver& block) = 0;
    // Creates or truncates, writes every byte, flushes the file to disk and closes it.
    virtual IoStatus write_file(const std::filesystem::path& path, std::string_view bytes) = 0;
    // Copies one regular file's bytes and permission bits, replacing a file at `to`. When `observe` is
    // given, it sees every block copied, in order. Writing to disk is started but not waited for: a
    // caller that copies many files makes them durable at once with sync_file_system.
    virtual IoStatus copy_file(const std::filesystem::path& from, const std::filesystem::path& to,
                               const BlockObserver& observe = {}) = 0;
    // The same into a new file: fails with EEXIST when anything, even a dangling link, is at `to`.
    virtual IoStatus copy_to_new_file(const std::filesystem::path& from, const std::filesystem::path& to) = 0;

    // Replaces a file at `to`; a folder moves as a whole.
    virtual IoStatus rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual IoStatus remove_file(const std::filesystem::path& path) = 0;           // file, link or special
    virtual IoStatus remove_empty_folder(const std::filesystem::path& path) = 0;
    virtual IoStatus make_folder(const std::filesystem::path& path) = 0;           // one level; existing is an error
    virtual IoStatus make_link(const std::string& target, const std::filesystem::path& path) = 0;
    virtual IoResult<std::string> read_link(const std::filesystem::path& path) = 0;
    virtual IoStatus make_fifo(const std::filesystem::path& path, std::uint32_t mode) = 0;
    virtual IoStatus make_socket_node(const std::filesystem::path& path, std::uint32_t mode) = 0;
    virtual IoStatus set_mode(const std::filesystem::path& path, std::uint32_t mode) = 0;
    // Makes renames and creations inside a folder durable.
    virtual IoStatus sync_folder(const std::filesystem::path& path) = 0;
    // Flushes everything written to the file system that holds the folder.
    virtual IoStatus sync_file_system(const std::filesystem::path& folder) = 0;
};

// The real file system.
FileOps& system_file_ops();

// What the core uses; tests swap in a double and put the real one back.
FileOps& file_ops();
void set_file_ops(FileOps* ops);  // nullptr restores the real file system

}  // namespace quendrel
