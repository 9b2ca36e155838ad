#pragma once
// The one door of the core to the file system. Every step that the core takes on disk is one call
// here, so a test double can fail any single step with a chosen error number.
//
// Two kinds of step. A switch, its undo, recovery and clean-up act only relative to folders held
// open (FolderOps): a folder swapped for a link after it was opened changes nothing they do. The
// data files (config.json, state.json, the journal), the pickers and the sources a switch reads,
// which are found where their paths lead, go by path (PathOps).

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// Whether a failed exchange (FolderOps::exchange) says that the file system cannot swap two entries at all.
inline bool cannot_exchange(IoError error) {
    return error.code == EINVAL || error.code == ENOSYS || error.code == EOPNOTSUPP;
}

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
    // When the entry was made, in nanoseconds since 1970; 0 where it is not known. Only the entry_info
    // and folder_info of open folders tell it: with the inode it tells an entry from a later one that
    // took its inode number, and it stays when the file system comes back under another device number.
    std::int64_t born_ns = 0;
    // How many names the entry has (hard links); 0 where it is not known.
    std::uint64_t links = 0;
};

// The names of a folder's entries, read like a list of names. Held in one text, each name followed
// by a NUL (which no name holds) and found by where it starts: a folder of thousands of entries costs
// their names and nine bytes each, not a string each.
class FolderListing {
public:
    class Iterator {
    public:
        using iterator_concept = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(const FolderListing& listing, std::size_t index) : listing_(&listing), index_(index) {}
        std::string_view operator*() const { return (*listing_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const FolderListing* listing_ = nullptr;
        std::size_t index_ = 0;
    };

    // Adds a name after the others.
    void add(std::string_view name);
    // Puts the names in the order of their bytes.
    void sort();

    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    std::string_view operator[](std::size_t index) const { return text_.data() + starts_[index]; }
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

private:
    std::string text_;
    std::vector<std::size_t> starts_;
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

// Whom an entry made anew is given to. It gets its owner before anyone else can reach it: through the
// descriptor that made it, or where only this process can act, before it is moved to its name.
struct NewOwner {
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    // Whether it keeps the setuid, setgid and sticky bits of the mode it is made with: only ever on the
    // owner it is given, so never where that owner could not be given.
    bool special_bits = false;
    bool operator==(const NewOwner&) const = default;
};
// Nothing: the one who makes it, or the owner of the folder it is made in where the file operations
// give what they create away.
using GivenOwner = std::optional<NewOwner>;

// Who a folder's access list lets write to it besides its owner and everyone (whom its mode bits tell):
// each entry whose permissions, limited by the list's mask, include writing.
struct ListedWriters {
    // Whether the folder's own group may: nothing where it has no list, and the group's mode bits tell.
    // With a list those bits show its mask, which may allow more than the group's own entry.
    std::optional<bool> group;
    std::vector<std::uint32_t> users;   // named in the list
    std::vector<std::uint32_t> groups;  // named in the list
    bool operator==(const ListedWriters&) const = default;
};

// An entry named in a folder held open.
struct InFolder {
    const OpenFolder* folder;
    std::string name;
};

// A regular file held open for reading, and what it was when opened.
class OpenFile {
public:
    virtual ~OpenFile() = default;
    virtual const EntryInfo& info() const = 0;
    // Where the file was when it was opened: for messages and logs only.
    virtual const std::filesystem::path& path() const = 0;
};
using FileHandle = std::unique_ptr<OpenFile>;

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

// Where a write takes its bytes from, piece by piece, so that a large file is never held whole:
// `next` answers the next piece, an empty one at the end.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::string_view next() = 0;
};

// How far a copy that the kernel makes goes. AsOpened spares the call that finds the end of a file
// that is as long as it was: only for a caller that makes sure afterwards that the file has not
// changed since it was opened, so that the copy holds all of it.
enum class CopyLength { ToEnd, AsOpened };

// Steps relative to open folders. A name is one entry of the folder: it is never followed, and
// nothing it names is ever opened in a way that could block (a FIFO) or act (a device).
class FolderOps {
public:
    virtual ~FolderOps() = default;

    // The root folder, where every walk to a target starts.
    virtual IoResult<FolderHandle> open_root() = 0;
    // Opens the entry `name` of `in`, which must be a folder and not a link; ".." is the folder above.
    virtual IoResult<FolderHandle> open_folder(const OpenFolder& in, const std::string& name) = 0;
    // What the open folder itself is.
    virtual IoResult<EntryInfo> folder_info(const OpenFolder& folder) = 0;
    // Who may write to the folder by its access list; no one beyond its mode bits where it has none or
    // its file system keeps none.
    virtual IoResult<ListedWriters> listed_writers(const OpenFolder& folder) = 0;
    // A path that leads to the open folder itself for as long as it is held, whatever is renamed or
    // swapped for a link on the way to it meanwhile: for code that can only name files by path.
    virtual std::filesystem::path lasting_path(const OpenFolder& folder) = 0;
    // The entry itself, never what a link points to. A missing entry is type Missing, not an error.
    virtual IoResult<EntryInfo> entry_info(const OpenFolder& in, const std::string& name) = 0;
    // Names of a folder's entries (no "." or ".."), in the order the system lists them. A folder that
    // may be passed but not read is EACCES.
    virtual IoResult<FolderListing> list_folder(const OpenFolder& folder) = 0;
    virtual IoResult<std::string> read_link(const OpenFolder& in, const std::string& name) = 0;
    // Opens a regular file for reading; anything else is refused without being opened for good.
    virtual IoResult<FileHandle> open_file(const OpenFolder& in, const std::string& name) = 0;
    // What the open file is now.
    virtual IoResult<EntryInfo> file_info(const OpenFile& file) = 0;
    // Reads the whole open file into `sink`.
    virtual IoStatus read_blocks(const OpenFile& file, ByteSink& sink) = 0;
    // Whether two open files hold the same bytes, read through the two halves of `buffer` and stopping
    // at the first difference.
    virtual IoResult<bool> same_bytes(const OpenFile& a, const OpenFile& b, std::span<unsigned char> buffer) = 0;
    // Creates `to_name` anew (an entry there is an error) with the permission bits of the source only
    // (its special bits too where `owner` keeps them), given to `owner`, and answers what the copy is as
    // this leaves it, looked at through the descriptor that wrote it. With `through`, every byte is read into it and
    // written from there, so that it holds exactly the bytes written; without, the kernel copies them
    // itself where it can, to the end of the file or, with CopyLength::AsOpened, only as far as the file
    // went when it was opened (a plain copy where the kernel cannot goes to the end). Writing to disk is
    // started but not waited for: sync_file_system makes many copies durable at once.
    virtual IoResult<EntryInfo> copy_file(const OpenFile& from, const OpenFolder& to, const std::string& to_name,
                                          ByteSink* through, CopyLength length, const GivenOwner& owner) = 0;
    // Creates a folder (mode 0700) where nothing is and answers it held open: the folder made, whatever
    // is put at its name later.
    virtual IoResult<FolderHandle> make_folder(const OpenFolder& in, const std::string& name) = 0;
    // Links, FIFOs and sockets are made with their owner given (and their mode's special bits where
    // the owner keeps them): nothing changes them by name afterwards. Each answers what it made, looked
    // at before anyone else could put anything at its name.
    virtual IoResult<EntryInfo> make_link(const std::string& target, const OpenFolder& in, const std::string& name,
                                          const GivenOwner& owner) = 0;
    virtual IoResult<EntryInfo> make_fifo(const OpenFolder& in, const std::string& name, std::uint32_t mode,
                                          const GivenOwner& owner) = 0;
    virtual IoResult<EntryInfo> make_socket_node(const OpenFolder& in, const std::string& name, std::uint32_t mode,
                                                 const GivenOwner& owner) = 0;
    // Creates an empty file where nothing is (an entry there, even a dangling link, is EEXIST), and
    // answers it as made, looked at through the descriptor that made it.
    virtual IoResult<EntryInfo> make_empty_file(const OpenFolder& in, const std::string& name) = 0;
    // Moves an entry to where nothing is: an entry at `to_name` is EEXIST, never replaced.
    virtual IoStatus rename(const OpenFolder& from, const std::string& from_name, const OpenFolder& to,
                            const std::string& to_name) = 0;
    // Swaps two existing entries in one step, so that each name holds one of them at every instant:
    // ENOENT when either is missing, EINVAL where the file system cannot swap.
    virtual IoStatus exchange(const OpenFolder& a, const std::string& a_name, const OpenFolder& b,
                              const std::string& b_name) = 0;
    virtual IoStatus remove_file(const OpenFolder& in, const std::string& name) = 0;  // file, link or special
    // remove_file of each name, answering each outcome in order. The system removes several at once:
    // a file system that discards freed blocks makes each removal wait for the disk.
    virtual std::vector<IoStatus> remove_files(const OpenFolder& in, const std::vector<std::string>& names);
    virtual IoStatus remove_empty_folder(const OpenFolder& in, const std::string& name) = 0;
    // Owner and mode change only through a descriptor, never by name: whatever is put at a name
    // meanwhile keeps its own.
    // The open folder's own mode.
    virtual IoStatus set_folder_mode(const OpenFolder& folder, std::uint32_t mode) = 0;
    // The open folder's owner and group: for a folder that make_folder made and handed back.
    virtual IoStatus set_folder_owner(const OpenFolder& folder, std::uint32_t owner, std::uint32_t group) = 0;
    // The mode of a file held open, which must be this process's own.
    virtual IoStatus set_file_mode(const OpenFile& file, std::uint32_t mode) = 0;
    // Makes renames and creations inside the folder durable.
    virtual IoStatus sync_folder(const OpenFolder& folder) = 0;
    // Flushes everything written to the file system that holds the folder.
    virtual IoStatus sync_file_system(const OpenFolder& folder) = 0;
};

// Steps by path, following the links on the way.
class PathOps {
public:
    virtual ~PathOps() = default;

    // The entry itself, never what a link points to. A missing entry is type Missing, not an error.
    virtual IoResult<EntryInfo> entry_info(const std::filesystem::path& path) = 0;
    // What the path leads to, following links; a dangling link is type Missing.
    virtual IoResult<EntryInfo> resolved_info(const std::filesystem::path& path) = 0;
    // The absolute path with every link resolved.
    virtual IoResult<std::filesystem::path> resolve_links(const std::filesystem::path& path) = 0;
    // Opens the folder the path leads to.
    virtual IoResult<FolderHandle> open_folder(const std::filesystem::path& path) = 0;

    // The bytes of a regular file, never read through a link at its name. Where what these operations
    // create goes to the folder's owner (a run for another user), only a file of that owner with no
    // other name is read: another owner's is EPERM, one with more names (a hard link to a file the user
    // could not read) EMLINK.
    virtual IoResult<std::string> read_file(const std::filesystem::path& path) = 0;
    // Creates a file where nothing is (EEXIST otherwise, never through a link), readable and writable
    // by its owner alone, writes every byte, flushes it to disk and closes it.
    virtual IoStatus write_new_file(const std::filesystem::path& path, std::string_view bytes) = 0;
    // The same, its bytes taken piece by piece, so that a large file is never held whole. Takes no
    // piece unless the file was created.
    virtual IoStatus write_new_file(const std::filesystem::path& path, ByteSource& bytes) = 0;
    // The same without the flush: for a file whose loss after a crash costs only work done again, or
    // whose bytes a flush of its whole file system makes durable.
    virtual IoStatus write_new_unflushed_file(const std::filesystem::path& path, ByteSource& bytes) = 0;
    // Copies one regular file's bytes and permission bits into a new file: fails with EEXIST when
    // anything, even a dangling link, is at `to`.
    virtual IoStatus copy_to_new_file(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Replaces a file at `to`; a folder moves as a whole.
    virtual IoStatus rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual IoStatus remove_file(const std::filesystem::path& path) = 0;  // file, link or special
    // One level, with the permission bits of `mode` the process's umask leaves; existing is an error.
    virtual IoStatus make_folder(const std::filesystem::path& path, std::uint32_t mode) = 0;
    // Makes renames and creations inside a folder durable.
    virtual IoStatus sync_folder(const std::filesystem::path& path) = 0;
};

// Who owns what the file operations create: this process, or the owner of the folder it is created
// in. An elevated run works on the user's files as root: what it creates must be the user's, or
// later normal runs fail on the user's own files.
enum class CreatedEntryOwner { Process, FolderOwner };

class FileOps : public FolderOps, public PathOps {
public:
    // Who owns what these operations create; anything else that creates an entry for the core (a lock
    // file) does the same.
    virtual CreatedEntryOwner created_entry_owner() const = 0;

    using FolderOps::entry_info;
    using FolderOps::make_folder;
    using FolderOps::open_folder;
    using FolderOps::remove_file;
    using FolderOps::rename;
    using FolderOps::sync_folder;
    using PathOps::entry_info;
    using PathOps::make_folder;
    using PathOps::open_folder;
    using PathOps::remove_file;
    using PathOps::rename;
    using PathOps::sync_folder;
};

// The real file system. The entry point makes the one the core works with and hands it down. With
// `works_for` (a run as root for that user), nothing is created in a folder that belongs to anyone but
// that user or root: EACCES.
std::unique_ptr<FileOps> make_system_file_ops(CreatedEntryOwner created = CreatedEntryOwner::Process,
                                              std::optional<unsigned> works_for = std::nullopt);

}  // namespace quendrel
