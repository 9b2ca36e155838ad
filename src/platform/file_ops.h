#pragma once
// The one door of the core to the file system. Every step that the core takes on disk is one call
// here, so a test double can fail any single step with a chosen error number.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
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
    std::uint32_t mode = 0;  // permission bits with setuid, setgid and sticky
    std::uint64_t size = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint64_t device = 0;  // device and inode tell one entry from another, whatever its spelling
    std::uint64_t inode = 0;
    // Nanoseconds since 1970 of the last change of the content, and of the entry in any way (content,
    // name, mode, owner); the second is the system's own, no one can set it.
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
};

// Read, write and execute for owner, group and others: all that a copy carries over.
inline constexpr std::uint32_t permission_bits = 0777;

// A folder held open. Entries named relative to it are looked up in this very folder even when it is
// moved or a folder on its path is swapped for a link meanwhile, and the name itself is never followed.
class OpenFolder {
public:
    virtual ~OpenFolder() = default;
    // Where the folder was when it was opened: for messages and logs only.
    virtual const std::filesystem::path& path() const = 0;
};
using FolderHandle = std::unique_ptr<OpenFolder>;

using BlockObserver = std::function<void(std::span<const unsigned char>)>;

// The buffer a comparison reads through, or a read that hands its blocks on: made when first needed,
// never zero-filled.
class ReadBuffer {
public:
    static constexpr std::size_t size = std::size_t{1} << 17;
    std::span<unsigned char> bytes() {
        if (!data_) data_ = std::make_unique_for_overwrite<unsigned char[]>(size);
        return {data_.get(), size};
    }

private:
    std::unique_ptr<unsigned char[]> data_;
};

// Where a read puts the bytes: `room` answers free space for the next piece (never empty), `filled`
// says how many bytes at its start the piece took. Lets a reader fill a buffer its consumer owns.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual std::span<unsigned char> room() = 0;
    virtual void filled(std::size_t count) = 0;
};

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

    // Walks of a tree go through open folders, so that no entry of the tree is ever followed.
    // Opens a folder by its path, following links on the way (the trusted folders a walk starts in).
    virtual IoResult<FolderHandle> open_folder(const std::filesystem::path& path) = 0;
    // Opens the entry `name` of `in`, which must be a folder and not a link.
    virtual IoResult<FolderHandle> open_folder(const OpenFolder& in, const std::string& name) = 0;
    virtual IoResult<EntryInfo> entry_info(const OpenFolder& in, const std::string& name) = 0;
    virtual IoResult<std::vector<std::string>> list_folder(const OpenFolder& folder) = 0;
    // Reads the whole file into `sink`.
    virtual IoStatus read_blocks(const OpenFolder& in, const std::string& name, ByteSink& sink) = 0;
    virtual IoResult<std::string> read_link(const OpenFolder& in, const std::string& name) = 0;
    // Whether two regular files hold the same bytes, read through the two halves of `buffer` and
    // stopping at the first difference.
    virtual IoResult<bool> same_bytes(const OpenFolder& a, const std::string& a_name, const OpenFolder& b,
                                      const std::string& b_name, std::span<unsigned char> buffer) = 0;
    // Creates `to_name` anew (an entry there is an error) with the permission bits of the source only.
    // With `through`, every byte is read into it and written from there, so that it holds exactly the
    // bytes written; without, the kernel copies them itself where it can.
    virtual IoStatus copy_file(const OpenFolder& from, const std::string& from_name, const OpenFolder& to,
                               const std::string& to_name, ByteSink* through) = 0;
    virtual IoStatus make_folder(const OpenFolder& in, const std::string& name) = 0;
    virtual IoStatus make_link(const std::string& target, const OpenFolder& in, const std::string& name) = 0;
    virtual IoStatus make_fifo(const OpenFolder& in, const std::string& name, std::uint32_t mode) = 0;
    virtual IoStatus make_socket_node(const OpenFolder& in, const std::string& name, std::uint32_t mode) = 0;
    virtual IoStatus remove_file(const OpenFolder& in, const std::string& name) = 0;
    // remove_file of each name, answering each outcome in order. The system removes several at once:
    // a file system that discards freed blocks makes each removal wait for the disk.
    virtual std::vector<IoStatus> remove_files(const OpenFolder& in, const std::vector<std::string>& names);
    virtual IoStatus remove_empty_folder(const OpenFolder& in, const std::string& name) = 0;
    // Never follows a link: a link's mode cannot be changed.
    virtual IoStatus set_mode(const OpenFolder& in, const std::string& name, std::uint32_t mode) = 0;
    // Gives the entry itself (a link, not what it leads to) an owner and group.
    virtual IoStatus set_owner(const OpenFolder& in, const std::string& name, std::uint32_t owner,
                               std::uint32_t group) = 0;
};

// The real file system.
FileOps& system_file_ops();

// What the core uses; tests swap in a double and put the real one back.
FileOps& file_ops();
void set_file_ops(FileOps* ops);  // nullptr restores the real file system

}  // namespace quendrel
