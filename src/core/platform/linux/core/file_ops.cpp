#include "platform/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/linux/core/access_list.h"
#include "platform/linux/core/created_entries.h"
#include "platform/linux/core/descriptors.h"

namespace quendrel {
namespace {

constexpr off_t early_write_size = off_t{1} << 16;
// Removals waiting for the disk at once, and the fewest each helper thread is worth starting for.
constexpr std::size_t removal_threads = 8;
constexpr std::size_t removals_per_thread = 64;

IoStatus last_error() { return IoStatus::failure(IoError{errno}); }

IoStatus status_of(int rc) { return rc == 0 ? IoStatus{} : last_error(); }

EntryType type_of(mode_t mode) {
    if (S_ISREG(mode)) return EntryType::File;
    if (S_ISDIR(mode)) return EntryType::Folder;
    if (S_ISLNK(mode)) return EntryType::Link;
    if (S_ISFIFO(mode)) return EntryType::Fifo;
    if (S_ISSOCK(mode)) return EntryType::Socket;
    return EntryType::Device;
}

std::int64_t nanoseconds_of(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

EntryInfo info_of(const struct stat& st) {
    return EntryInfo{type_of(st.st_mode),
                     static_cast<std::uint32_t>(st.st_mode & 07777),
                     static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::uint32_t>(st.st_uid),
                     static_cast<std::uint32_t>(st.st_gid),
                     static_cast<std::uint64_t>(st.st_dev),
                     static_cast<std::uint64_t>(st.st_ino),
                     nanoseconds_of(st.st_mtim),
                     nanoseconds_of(st.st_ctim),
                     0,
                     static_cast<std::uint64_t>(st.st_nlink)};
}

IoResult<EntryInfo> info_or_missing(int rc, const struct stat& st) {
    if (rc == 0) return info_of(st);
    if (errno == ENOENT) return EntryInfo{};
    return IoResult<EntryInfo>::failure(IoError{errno});
}

std::int64_t nanoseconds_of(const struct statx_timestamp& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

EntryInfo info_of(const struct statx& st) {
    EntryInfo info{type_of(st.stx_mode),
                   static_cast<std::uint32_t>(st.stx_mode & 07777),
                   st.stx_size,
                   st.stx_uid,
                   st.stx_gid,
                   static_cast<std::uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor)),
                   st.stx_ino,
                   nanoseconds_of(st.stx_mtime),
                   nanoseconds_of(st.stx_ctime)};
    // Where its file system keeps when the entry was made.
    if ((st.stx_mask & STATX_BTIME) != 0) info.born_ns = nanoseconds_of(st.stx_btime);
    return info;
}

// The entry `name` of `folder` itself, or with AT_EMPTY_PATH and an empty name the open entry `folder`,
// with its birth time. A missing entry is Missing.
IoResult<EntryInfo> looked_at(int folder, const char* name, int flags) {
    struct statx st {};
    if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &st) == 0)
        return info_of(st);
    if (errno == ENOENT) return EntryInfo{};
    return IoResult<EntryInfo>::failure(IoError{errno});
}

class LinuxFile final : public OpenFile {
public:
    // `at_start`: whether the descriptor is known to be at the file's beginning (just opened here).
    LinuxFile(Fd fd, const struct stat& st, std::filesystem::path path, bool at_start)
        : fd_(std::move(fd)), info_(info_of(st)), path_(std::move(path)), at_start_(at_start) {}
    const EntryInfo& info() const override { return info_; }
    const std::filesystem::path& path() const override { return path_; }
    int fd() const { return fd_.get(); }

    // Every read of an open file starts at its beginning, however often it is read; a file just
    // opened is there already, and most are read once.
    IoStatus rewind() const {
        if (at_start_) return {};
        if (::lseek(fd_.get(), 0, SEEK_SET) != 0) return last_error();
        at_start_ = true;
        return {};
    }
    // Called before anything moves the file's position.
    void leaves_start() const { at_start_ = false; }

private:
    Fd fd_;
    EntryInfo info_;
    std::filesystem::path path_;
    mutable bool at_start_;
};

class LinuxFolder final : public OpenFolder {
public:
    // `passable_only`: opened only to pass through and name entries (O_PATH), since it may not be read.
    LinuxFolder(Fd fd, std::filesystem::path path, bool passable_only = false)
        : fd_(std::move(fd)), path_(std::move(path)), passable_only_(passable_only) {}
    const std::filesystem::path& path() const override { return path_; }
    int fd() const { return fd_.get(); }
    bool passable_only() const { return passable_only_; }

private:
    Fd fd_;
    std::filesystem::path path_;
    bool passable_only_;
};

// A descriptor of the folder that reading, flushing and changing it accept. A folder held only to pass
// is opened again for that, which fails as its permissions say (EACCES where it may not be read).
IoResult<Fd> usable_descriptor(const LinuxFolder& folder) {
    const int fd = folder.passable_only() ? ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                          : ::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return IoResult<Fd>::failure(IoError{errno});
    return Fd(fd);
}

IoResult<FileHandle> regular_file(Fd fd, std::filesystem::path path, bool at_start) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return IoResult<FileHandle>::failure(IoError{errno});
    if (S_ISDIR(st.st_mode)) return IoResult<FileHandle>::failure(IoError{EISDIR});
    if (!S_ISREG(st.st_mode)) return IoResult<FileHandle>::failure(IoError{EINVAL});
    // Back to blocking reads: O_NONBLOCK was the only status flag it was opened with.
    ::fcntl(fd.get(), F_SETFL, 0);
    return FileHandle(std::make_unique<LinuxFile>(std::move(fd), st, std::move(path), at_start));
}

// Opens a regular file for reading without ever blocking on a FIFO or following a link.
IoResult<FileHandle> open_regular(int folder, const char* name, std::filesystem::path path) {
    Fd fd(::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (fd.get() < 0) return IoResult<FileHandle>::failure(IoError{errno});
    return regular_file(std::move(fd), std::move(path), true);
}

// Creates a file that did not exist: O_EXCL never opens what another process put at the name in the
// meantime (a FIFO there would block the open for good), and never writes through a link.
Fd create_exclusive(int folder, const char* name) {
    constexpr mode_t mode = 0600;
    return Fd(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode));
}

// The folder a path names an entry of, opened following the links on the way, and the entry's name.
struct ParentAndName {
    Fd folder;
    std::string name;
};

IoResult<ParentAndName> parent_and_name(const std::filesystem::path& path) {
    std::filesystem::path parent = path.parent_path();
    if (parent.empty()) parent = ".";
    Fd folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return IoResult<ParentAndName>::failure(IoError{errno});
    return ParentAndName{std::move(folder), path.filename().native()};
}

// The regular file at the path, when it belongs to the owner of the folder it lies in and has no other
// name; judged by what was opened, so that nothing put at the name meanwhile is read.
IoResult<FileHandle> open_folder_owners_file(const std::filesystem::path& path) {
    auto where = parent_and_name(path);
    if (!where) return IoResult<FileHandle>::failure(where.error());
    auto file = open_regular(where.value().folder.get(), where.value().name.c_str(), path);
    if (!file) return file;
    struct stat folder {};
    if (::fstat(where.value().folder.get(), &folder) != 0) return IoResult<FileHandle>::failure(IoError{errno});
    const EntryInfo& info = file.value()->info();
    if (info.owner != folder.st_uid) return IoResult<FileHandle>::failure(IoError{EPERM});
    if (info.links != 1) return IoResult<FileHandle>::failure(IoError{EMLINK});
    return file;
}

IoStatus write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

IoStatus write_pieces(int fd, ByteSource& bytes) {
    for (std::string_view piece = bytes.next(); !piece.empty(); piece = bytes.next()) {
        if (auto written = write_all(fd, piece.data(), piece.size()); !written) return written;
    }
    return {};
}

IoResult<std::string> link_text(int folder, const char* name) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name, buffer.data(), buffer.size());
        if (n < 0) return IoResult<std::string>::failure(IoError{errno});
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The buffer of a plain read/write copy.
class PlainBuffer final : public ByteSink {
public:
    std::span<unsigned char> room() override { return buffer_.bytes(); }
    void filled(std::size_t) override {}

private:
    ReadBuffer buffer_;
};

// Reads the rest of `from` into `sink`; with `to` (not -1), writes each piece there before the sink
// takes it, so that the sink sees the bytes as written.
IoStatus pump(int from, ByteSink& sink, int to) {
    for (;;) {
        const auto room = sink.room();
        const ssize_t n = ::read(from, room.data(), room.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (n == 0) return {};
        const auto piece = room.first(static_cast<std::size_t>(n));
        if (to >= 0) {
            if (auto s = write_all(to, reinterpret_cast<const char*>(piece.data()), piece.size()); !s) return s;
        }
        sink.filled(piece.size());
    }
}

// How far a copy by the kernel goes: to the end of the file, found by a call that copies nothing.
constexpr std::uint64_t to_the_end = std::numeric_limits<std::uint64_t>::max();

// `end`: where the kernel's copy stops, to_the_end or a length the file is known to have.
IoStatus copy_content(int from, int to, ByteSink* through, std::uint64_t end) {
    if (through != nullptr) return pump(from, *through, to);
    // copy_file_range lets the kernel move the bytes; read/write where it cannot.
    constexpr std::uint64_t most_at_once = std::uint64_t{1} << 26;
    std::uint64_t copied = 0;
    while (copied < end) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, std::min(most_at_once, end - copied), 0);
        if (n > 0) {
            copied += static_cast<std::uint64_t>(n);
            continue;
        }
        if (n == 0) return {};
        if (errno == EINTR) continue;
        if (copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
            break;
        return last_error();
    }
    if (copied == end) return {};
    PlainBuffer plain;
    return pump(from, plain, to);
}

// `fd` as a folder handle; the error of the call that gave it, when it gave none.
IoResult<FolderHandle> folder_handle(int fd, const std::function<std::filesystem::path()>& path,
                                     bool passable_only = false) {
    if (fd < 0) return IoResult<FolderHandle>::failure(IoError{errno});
    return FolderHandle(std::make_unique<LinuxFolder>(Fd(fd), path(), passable_only));
}

IoResult<FolderListing> list_open_folder(const LinuxFolder& folder) {
    // fdopendir takes a descriptor of its own over; the folder's stays open.
    auto own = usable_descriptor(folder);
    if (!own) return IoResult<FolderListing>::failure(own.error());
    DIR* dir = ::fdopendir(own.value().get());
    if (dir == nullptr) return IoResult<FolderListing>::failure(IoError{errno});
    own.value().release();
    ::rewinddir(dir);
    FolderListing names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.add(name);
        errno = 0;
    }
    const int code = errno;
    ::closedir(dir);
    if (code != 0) return IoResult<FolderListing>::failure(IoError{code});
    return names;
}

IoStatus read_open_file(const LinuxFile& file, ByteSink& sink) {
    if (auto rewound = file.rewind(); !rewound) return rewound;
    file.leaves_start();
    ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return pump(file.fd(), sink, -1);
}

// Fills `piece` as far as the file goes; answers how much it holds.
IoResult<std::size_t> read_piece(int fd, std::span<unsigned char> piece) {
    std::size_t filled = 0;
    while (filled < piece.size()) {
        const ssize_t n = ::read(fd, piece.data() + filled, piece.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return IoResult<std::size_t>::failure(IoError{errno});
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    return filled;
}

IoResult<bool> same_open_files(int a, int b, std::span<unsigned char> buffer) {
    const auto half = buffer.size() / 2;
    for (;;) {
        auto from_a = read_piece(a, buffer.first(half));
        if (!from_a) return IoResult<bool>::failure(from_a.error());
        auto from_b = read_piece(b, buffer.subspan(half, half));
        if (!from_b) return IoResult<bool>::failure(from_b.error());
        if (from_a.value() != from_b.value() ||
            std::memcmp(buffer.data(), buffer.data() + half, from_a.value()) != 0)
            return false;
        if (from_a.value() < half) return true;
    }
}

// Copies an open regular file into a file created anew, given to its owner and with the permission bits
// only: a copy carries setuid, setgid or sticky over only to the owner asked to keep them, once it has
// that owner. Answers the copy as it is left, looked at through the descriptor that wrote it.
IoResult<EntryInfo> copy_open_file(const LinuxFile& from, const std::optional<NewOwner>& owner, int folder,
                                   const char* name, ByteSink* through, CopyLength length) {
    if (auto rewound = from.rewind(); !rewound) return IoResult<EntryInfo>::failure(rewound.error());
    Fd target = create_exclusive(folder, name);
    if (target.get() < 0) return IoResult<EntryInfo>::failure(IoError{errno});
    from.leaves_start();
    const std::uint64_t end = length == CopyLength::AsOpened ? from.info().size : to_the_end;
    IoStatus done = copy_content(from.fd(), target.get(), through, end);
    const bool given = done && owner && give(target.get(), *owner);
    const std::uint32_t kept = given && owner->special_bits ? 07777 : permission_bits;
    if (done && ::fchmod(target.get(), from.info().mode & kept) != 0) done = last_error();
    // A large file starts writing now, so that the later flush of the whole file system has little
    // left to wait for; small ones are cheaper written together by that flush.
    if (done && from.info().size >= static_cast<std::uint64_t>(early_write_size))
        ::sync_file_range(target.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    // Looked at through the descriptor that wrote it, with its birth: what tells the copy from whatever
    // is put at its name later.
    auto copy = done ? looked_at(target.get(), "", AT_EMPTY_PATH) : IoResult<EntryInfo>::failure(done.error());
    if (copy) done = target.close();
    // A new file that could not be filled is ours alone to remove.
    if (!copy || !done) {
        ::unlinkat(folder, name, 0);
        return IoResult<EntryInfo>::failure(copy ? done.error() : copy.error());
    }
    return copy;
}

const LinuxFile& linux_file(const OpenFile& file) { return static_cast<const LinuxFile&>(file); }

const LinuxFolder& linux_folder(const OpenFolder& folder) { return static_cast<const LinuxFolder&>(folder); }

// Runs `act` on a descriptor of the folder that accepts it: its own, or for a folder held only to pass,
// one opened anew (see usable_descriptor).
template <class Act>
IoStatus with_usable(const OpenFolder& folder, const Act& act) {
    const LinuxFolder& held = linux_folder(folder);
    if (!held.passable_only()) return act(held.fd()) == 0 ? IoStatus{} : last_error();
    auto usable = usable_descriptor(held);
    if (!usable) return IoStatus::failure(usable.error());
    return act(usable.value().get()) == 0 ? IoStatus{} : last_error();
}

// Moves an entry where nothing is. A file system without an atomic "never replace" is asked first:
// the folders a switch works in can be changed by no one but the user and root.
IoStatus rename_to_free_name(int from, const char* from_name, int to, const char* to_name) {
    if (::renameat2(from, from_name, to, to_name, RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return last_error();
    struct stat existing {};
    if (::fstatat(to, to_name, &existing, AT_SYMLINK_NOFOLLOW) == 0) return IoStatus::failure(IoError{EEXIST});
    if (errno != ENOENT) return last_error();
    return status_of(::renameat(from, from_name, to, to_name));
}

std::filesystem::path in(const OpenFolder& folder, const std::string& name) {
    return name == ".." ? folder.path().parent_path() : folder.path() / name;
}

class SystemFileOps final : public FileOps {
public:
    SystemFileOps(CreatedEntryOwner owner, std::optional<unsigned> works_for) : owner_(owner), works_for_(works_for) {}

    CreatedEntryOwner created_entry_owner() const override { return owner_; }

    // Folder steps.

    IoResult<FolderHandle> open_root() override {
        return folder_handle(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC), [] { return "/"; });
    }
    IoResult<FolderHandle> open_folder(const OpenFolder& in, const std::string& name) override {
        const int flags = O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
        int fd = ::openat(descriptor_of(in), name.c_str(), O_RDONLY | flags);
        // A folder that may be passed but not listed is still held, for the steps that need no listing.
        const bool passable_only = fd < 0 && errno == EACCES;
        if (passable_only) fd = ::openat(descriptor_of(in), name.c_str(), O_PATH | flags);
        return folder_handle(fd, [&] { return quendrel::in(in, name); }, passable_only);
    }
    IoResult<EntryInfo> folder_info(const OpenFolder& folder) override {
        return looked_at(descriptor_of(folder), "", AT_EMPTY_PATH);
    }
    IoResult<ListedWriters> listed_writers(const OpenFolder& folder) override {
        return listed_writers_of(descriptor_of(folder));
    }
    std::filesystem::path lasting_path(const OpenFolder& folder) override {
        // "." as its last name: what looks at the folder itself looks at a folder, never at the link.
        return "/proc/self/fd/" + std::to_string(descriptor_of(folder)) + "/.";
    }
    IoResult<EntryInfo> entry_info(const OpenFolder& in, const std::string& name) override {
        return looked_at(descriptor_of(in), name.c_str(), 0);
    }
    IoResult<FolderListing> list_folder(const OpenFolder& folder) override {
        return list_open_folder(linux_folder(folder));
    }
    IoResult<std::string> read_link(const OpenFolder& in, const std::string& name) override {
        return link_text(descriptor_of(in), name.c_str());
    }
    IoResult<FileHandle> open_file(const OpenFolder& in, const std::string& name) override {
        return open_regular(descriptor_of(in), name.c_str(), in.path() / name);
    }
    IoResult<EntryInfo> file_info(const OpenFile& file) override {
        struct stat st {};
        if (::fstat(linux_file(file).fd(), &st) != 0) return IoResult<EntryInfo>::failure(IoError{errno});
        return info_of(st);
    }
    IoStatus read_blocks(const OpenFile& file, ByteSink& sink) override {
        return read_open_file(linux_file(file), sink);
    }
    IoResult<bool> same_bytes(const OpenFile& a, const OpenFile& b, std::span<unsigned char> buffer) override {
        for (const OpenFile* file : {&a, &b}) {
            if (auto rewound = linux_file(*file).rewind(); !rewound) return IoResult<bool>::failure(rewound.error());
            linux_file(*file).leaves_start();
        }
        return same_open_files(linux_file(a).fd(), linux_file(b).fd(), buffer);
    }
    IoResult<EntryInfo> copy_file(const OpenFile& from, const OpenFolder& to, const std::string& to_name,
                                  ByteSink* through, CopyLength length, const GivenOwner& owner) override {
        const int folder = descriptor_of(to);
        auto given = owner_in(folder, owner);
        if (!given) return IoResult<EntryInfo>::failure(given.error());
        return copy_open_file(linux_file(from), given.value(), folder, to_name.c_str(), through, length);
    }
    IoResult<FolderHandle> make_folder(const OpenFolder& in, const std::string& name) override {
        const int folder = descriptor_of(in);
        auto given = owner_in(folder, std::nullopt);
        if (!given) return IoResult<FolderHandle>::failure(given.error());
        auto made = make_folder_at(folder, name.c_str(), 0700, given.value());
        if (!made) return IoResult<FolderHandle>::failure(made.error());
        return FolderHandle(std::make_unique<LinuxFolder>(std::move(made.value()), quendrel::in(in, name)));
    }
    IoResult<EntryInfo> make_link(const std::string& target, const OpenFolder& in, const std::string& name,
                                  const GivenOwner& owner) override {
        const auto make = [&target](int folder, const char* at) { return ::symlinkat(target.c_str(), folder, at); };
        return make_entry(in, name, make, owner, std::nullopt);
    }
    IoResult<EntryInfo> make_fifo(const OpenFolder& in, const std::string& name, std::uint32_t mode,
                                  const GivenOwner& owner) override {
        const auto make = [mode](int folder, const char* at) { return ::mkfifoat(folder, at, mode & permission_bits); };
        return make_entry(in, name, make, owner, mode);
    }
    IoResult<EntryInfo> make_socket_node(const OpenFolder& in, const std::string& name, std::uint32_t mode,
                                         const GivenOwner& owner) override {
        const auto make = [mode](int folder, const char* at) {
            return ::mknodat(folder, at, S_IFSOCK | (mode & permission_bits), 0);
        };
        return make_entry(in, name, make, owner, mode);
    }
    IoResult<EntryInfo> make_empty_file(const OpenFolder& in, const std::string& name) override {
        const int folder = descriptor_of(in);
        auto given = owner_in(folder, std::nullopt);
        if (!given) return IoResult<EntryInfo>::failure(given.error());
        Fd file = create_exclusive(folder, name.c_str());
        if (file.get() < 0) return IoResult<EntryInfo>::failure(IoError{errno});
        if (given.value()) give(file.get(), *given.value());
        auto made = looked_at(file.get(), "", AT_EMPTY_PATH);
        const IoStatus closed = made ? file.close() : IoStatus::failure(made.error());
        // A new file that could not be looked at is ours alone to remove.
        if (!closed) {
            ::unlinkat(folder, name.c_str(), 0);
            return IoResult<EntryInfo>::failure(closed.error());
        }
        return made;
    }
    IoStatus rename(const OpenFolder& from, const std::string& from_name, const OpenFolder& to,
                    const std::string& to_name) override {
        return rename_to_free_name(descriptor_of(from), from_name.c_str(), descriptor_of(to), to_name.c_str());
    }

    IoStatus exchange(const OpenFolder& a, const std::string& a_name, const OpenFolder& b,
                      const std::string& b_name) override {
        return status_of(::renameat2(descriptor_of(a), a_name.c_str(), descriptor_of(b), b_name.c_str(),
                                     RENAME_EXCHANGE));
    }

    IoStatus remove_file(const OpenFolder& in, const std::string& name) override {
        return status_of(::unlinkat(descriptor_of(in), name.c_str(), 0));
    }
    std::vector<IoStatus> remove_files(const OpenFolder& in, const std::vector<std::string>& names) override {
        std::vector<IoStatus> removed(names.size());
        std::atomic<std::size_t> next{0};
        const auto remove_next = [&] {
            for (std::size_t i = next++; i < names.size(); i = next++) removed[i] = remove_file(in, names[i]);
        };
        {
            std::vector<std::jthread> helpers;
            const std::size_t wanted = std::min(removal_threads - 1, names.size() / removals_per_thread);
            try {
                while (helpers.size() < wanted) helpers.emplace_back(remove_next);
            } catch (const std::system_error&) {
                // Fewer helpers, or none: this thread removes what they leave.
            }
            remove_next();
        }
        return removed;
    }
    IoStatus remove_empty_folder(const OpenFolder& in, const std::string& name) override {
        return status_of(::unlinkat(descriptor_of(in), name.c_str(), AT_REMOVEDIR));
    }
    IoStatus set_folder_mode(const OpenFolder& folder, std::uint32_t mode) override {
        return with_usable(folder, [mode](int fd) { return ::fchmod(fd, mode); });
    }
    IoStatus set_folder_owner(const OpenFolder& folder, std::uint32_t owner, std::uint32_t group) override {
        return give(descriptor_of(folder), NewOwner{owner, group, false}) ? IoStatus{} : last_error();
    }
    IoStatus set_file_mode(const OpenFile& file, std::uint32_t mode) override {
        return status_of(::fchmod(linux_file(file).fd(), mode));
    }
    IoStatus sync_folder(const OpenFolder& folder) override {
        return with_usable(folder, [](int fd) { return ::fsync(fd); });
    }
    IoStatus sync_file_system(const OpenFolder& folder) override {
        return with_usable(folder, [](int fd) { return ::syncfs(fd); });
    }

    // Path steps.

    IoResult<EntryInfo> entry_info(const std::filesystem::path& path) override {
        struct stat st {};
        return info_or_missing(::lstat(path.c_str(), &st), st);
    }
    IoResult<EntryInfo> resolved_info(const std::filesystem::path& path) override {
        struct stat st {};
        return info_or_missing(::stat(path.c_str(), &st), st);
    }
    IoResult<std::filesystem::path> resolve_links(const std::filesystem::path& path) override {
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) return IoResult<std::filesystem::path>::failure(IoError{errno});
        std::filesystem::path result(resolved);
        ::free(resolved);
        return result;
    }
    IoResult<FolderHandle> open_folder(const std::filesystem::path& path) override {
        return folder_handle(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), [&] { return path; });
    }
    IoResult<std::string> read_file(const std::filesystem::path& path) override {
        auto file = owner_ == CreatedEntryOwner::FolderOwner ? open_folder_owners_file(path)
                                                             : open_regular(AT_FDCWD, path.c_str(), path);
        if (!file) return IoResult<std::string>::failure(file.error());
        struct Collect final : ByteSink {
            ReadBuffer buffer;
            std::string text;
            std::span<unsigned char> room() override { return buffer.bytes(); }
            void filled(std::size_t count) override {
                text.append(reinterpret_cast<const char*>(buffer.bytes().data()), count);
            }
        } collect;
        // Sized once from what the open saw: a data file of many targets runs to megabytes.
        collect.text.reserve(linux_file(*file.value()).info().size);
        if (auto read = read_blocks(*file.value(), collect); !read) return IoResult<std::string>::failure(read.error());
        return std::move(collect.text);
    }
    IoStatus write_new_file(const std::filesystem::path& path, std::string_view bytes) override {
        return write_new(path, [bytes](int fd) { return write_all(fd, bytes.data(), bytes.size()); }, true);
    }
    IoStatus write_new_file(const std::filesystem::path& path, ByteSource& bytes) override {
        return write_new(path, [&bytes](int fd) { return write_pieces(fd, bytes); }, true);
    }
    IoStatus write_new_unflushed_file(const std::filesystem::path& path, ByteSource& bytes) override {
        return write_new(path, [&bytes](int fd) { return write_pieces(fd, bytes); }, false);
    }
    template <class Write>
    IoStatus write_new(const std::filesystem::path& path, const Write& write, bool flush) const {
        auto where = parent_and_name(path);
        if (!where) return IoStatus::failure(where.error());
        const int folder = where.value().folder.get();
        auto given = owner_in(folder, std::nullopt);
        if (!given) return IoStatus::failure(given.error());
        Fd file = create_exclusive(folder, where.value().name.c_str());
        if (file.get() < 0) return last_error();
        IoStatus written = write(file.get());
        if (written && flush && ::fsync(file.get()) != 0) written = last_error();
        if (written && given.value()) give(file.get(), *given.value());
        if (written) written = file.close();
        if (!written) ::unlinkat(folder, where.value().name.c_str(), 0);
        return written;
    }
    IoStatus copy_to_new_file(const std::filesystem::path& from, const std::filesystem::path& to) override {
        auto source = open_regular(AT_FDCWD, from.c_str(), from);
        if (!source) return IoStatus::failure(source.error());
        auto where = parent_and_name(to);
        if (!where) return IoStatus::failure(where.error());
        const int folder = where.value().folder.get();
        auto given = owner_in(folder, std::nullopt);
        if (!given) return IoStatus::failure(given.error());
        auto copied = copy_open_file(linux_file(*source.value()), given.value(), folder, where.value().name.c_str(),
                                     nullptr, CopyLength::ToEnd);
        return copied ? IoStatus{} : IoStatus::failure(copied.error());
    }
    IoStatus rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return status_of(::rename(from.c_str(), to.c_str()));
    }
    IoStatus remove_file(const std::filesystem::path& path) override { return status_of(::unlink(path.c_str())); }
    IoStatus make_folder(const std::filesystem::path& path, std::uint32_t mode) override {
        auto where = parent_and_name(path);
        if (!where) return IoStatus::failure(where.error());
        const int folder = where.value().folder.get();
        auto given = owner_in(folder, std::nullopt);
        if (!given) return IoStatus::failure(given.error());
        auto made = make_folder_at(folder, where.value().name.c_str(), mode & permission_bits, given.value());
        return made ? IoStatus{} : IoStatus::failure(made.error());
    }
    IoStatus sync_folder(const std::filesystem::path& path) override {
        Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0) return last_error();
        if (::fsync(fd.get()) != 0) return last_error();
        return fd.close();
    }

private:
    IoResult<EntryInfo> make_entry(const OpenFolder& in, const std::string& name, const MakeEntry& make,
                                   const GivenOwner& owner, std::optional<mode_t> special_mode) const {
        const int folder = descriptor_of(in);
        auto given = owner_in(folder, owner);
        if (!given) return IoResult<EntryInfo>::failure(given.error());
        const auto look = [](int made_in, const char* made_name) { return looked_at(made_in, made_name, 0); };
        return make_entry_at(folder, name.c_str(), make, given.value(), special_mode, look);
    }

    // Whom an entry made in `folder` goes to. A run for a user makes nothing in a folder of anyone but
    // that user or root (EACCES): what it made there would be given to that other owner.
    IoResult<std::optional<NewOwner>> owner_in(int folder, const GivenOwner& asked) const {
        if (works_for_) {
            struct stat holder {};
            if (::fstat(folder, &holder) != 0) return IoResult<std::optional<NewOwner>>::failure(IoError{errno});
            if (holder.st_uid != 0 && holder.st_uid != *works_for_)
                return IoResult<std::optional<NewOwner>>::failure(IoError{EACCES});
        }
        return owner_for(owner_, folder, asked);
    }

    CreatedEntryOwner owner_;
    std::optional<unsigned> works_for_;
};

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

IoStatus Fd::close() { return status_of(::close(release())); }

int descriptor_of(const OpenFolder& folder) { return static_cast<const LinuxFolder&>(folder).fd(); }

int descriptor_of(const OpenFile& file) { return linux_file(file).fd(); }

IoResult<FileHandle> file_from_descriptor(Fd fd, std::filesystem::path path) {
    // Handed over from elsewhere: where it was read to is not known.
    return regular_file(std::move(fd), std::move(path), false);
}

void FolderListing::add(std::string_view name) {
    starts_.push_back(text_.size());
    text_ += name;
    text_ += '\0';
}

void FolderListing::sort() {
    std::ranges::sort(starts_, [this](std::size_t a, std::size_t b) {
        return std::string_view(text_.data() + a) < std::string_view(text_.data() + b);
    });
}

std::vector<IoStatus> FolderOps::remove_files(const OpenFolder& in, const std::vector<std::string>& names) {
    std::vector<IoStatus> removed;
    for (const auto& name : names) removed.push_back(remove_file(in, name));
    return removed;
}

std::unique_ptr<FileOps> make_system_file_ops(CreatedEntryOwner created, std::optional<unsigned> works_for) {
    return std::make_unique<SystemFileOps>(created, works_for);
}

}  // namespace quendrel
