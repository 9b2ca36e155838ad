/*
 * Implements the file operations on Linux system calls through SystemFileOps, which file_ops()
 * returns unless set_file_ops has installed another FileOps. Calls come in two forms: by path, or
 * by name inside an OpenFolder, whose LinuxFolder keeps the folder's descriptor for the *at calls.
 * Regular files are opened through open_regular, which refuses any other type, and their bytes
 * flow through pump into a ByteSink, optionally written to a target file first. Every copy goes to
 * a file newly created with O_EXCL and is removed again if it could not be filled. Errors come
 * back as IoStatus or IoResult carrying errno.
 */
#include "platform/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/ownership.h"

namespace quendrel {
namespace {

// Copies at least this large, 2^16 = 65536 bytes, get their write-back started as soon as their
// content is written (see copy_open_file).
constexpr off_t early_write_size = off_t{1} << 16;
// Removals waiting for the disk at once, and the fewest each helper thread is worth starting for.
constexpr std::size_t removal_threads = 8;
// With these numbers remove_files starts min(7, n / 64) helpers: 100 names start 1 helper, 1000
// names start 7, and fewer than 64 names start none.
constexpr std::size_t removals_per_thread = 64;

// Reads errno when called, so it has to come straight after the failing system call, before
// anything else can overwrite errno.
IoStatus last_error() { return IoStatus::failure(IoError{errno}); }

// A system call that returns 0 is success; any other value becomes the errno it left.
IoStatus status_of(int rc) { return rc == 0 ? IoStatus{} : last_error(); }

// An entry just made by `rc`'s call: an elevated run hands it to the owner of its folder.
IoStatus created(int rc, const std::filesystem::path& path) {
    if (rc != 0) return last_error();
    give_to_folder_owner(path);
    return {};
}

// Anything not matched above, character and block devices alike, is reported as Device.
EntryType type_of(mode_t mode) {
    if (S_ISREG(mode)) return EntryType::File;
    if (S_ISDIR(mode)) return EntryType::Folder;
    if (S_ISLNK(mode)) return EntryType::Link;
    if (S_ISFIFO(mode)) return EntryType::Fifo;
    if (S_ISSOCK(mode)) return EntryType::Socket;
    return EntryType::Device;
}

// Nanoseconds since the epoch in one signed 64-bit number: 2 s and 5 ns give 2000000005.
std::int64_t nanoseconds_of(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Only the low twelve mode bits (07777: permissions, setuid, setgid, sticky) are kept; the file
// type goes into the separate EntryType.
EntryInfo info_of(const struct stat& st) {
    return EntryInfo{type_of(st.st_mode),
                     static_cast<std::uint32_t>(st.st_mode & 07777),
                     static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::uint32_t>(st.st_uid),
                     static_cast<std::uint32_t>(st.st_gid),
                     static_cast<std::uint64_t>(st.st_dev),
                     static_cast<std::uint64_t>(st.st_ino),
                     nanoseconds_of(st.st_mtim),
                     nanoseconds_of(st.st_ctim)};
}

// A missing entry (ENOENT) is not a failure: it yields a default-constructed EntryInfo. Any other
// errno, ENOTDIR included, is a failure.
IoResult<EntryInfo> info_or_missing(int rc, const struct stat& st) {
    if (rc == 0) return info_of(st);
    if (errno == ENOENT) return EntryInfo{};
    return IoResult<EntryInfo>::failure(IoError{errno});
}

// Owns one descriptor and closes it on destruction. A -1, which is also what a failed open leaves,
// is skipped.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now so that a failing close (delayed write error) is reported.
    IoStatus close() {
        // fd_ is cleared before closing, so the destructor never closes the same number again,
        // even when close fails.
        const int fd = fd_;
        fd_ = -1;
        return status_of(::close(fd));
    }

private:
    int fd_;
};

// A regular file open for reading, and what it was when opened.
struct RegularFile {
    // Keeps the result of openat even when it is -1; open_regular checks it and fills st
    // afterwards.
    explicit RegularFile(int fd) : fd(fd) {}
    Fd fd;
    struct stat st {};
};

// Opens a regular file for reading without ever blocking on a FIFO, opening a device or following a link.
IoResult<std::unique_ptr<RegularFile>> open_regular(int folder, const char* name) {
    using Opened = IoResult<std::unique_ptr<RegularFile>>;
    // make_unique puts the descriptor under Fd ownership right away, so each early failure return
    // below closes it.
    auto file = std::make_unique<RegularFile>(::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (file->fd.get() < 0) return Opened::failure(IoError{errno});
    if (::fstat(file->fd.get(), &file->st) != 0) return Opened::failure(IoError{errno});
    // A folder gives EISDIR and any other non-regular type gives EINVAL, so callers can tell the
    // two apart.
    if (S_ISDIR(file->st.st_mode)) return Opened::failure(IoError{EISDIR});
    if (!S_ISREG(file->st.st_mode)) return Opened::failure(IoError{EINVAL});
    // Back to blocking reads: O_NONBLOCK was the only status flag it was opened with.
    ::fcntl(file->fd.get(), F_SETFL, 0);
    return file;
}

// A relative path resolves against the working directory, as with plain open.
IoResult<std::unique_ptr<RegularFile>> open_regular(const std::filesystem::path& path) {
    return open_regular(AT_FDCWD, path.c_str());
}

// Creates a file that did not exist: O_EXCL never opens what another process put at the name in the
// meantime (a FIFO there would block the open for good), and never writes through a link.
Fd create_exclusive(int folder, const char* name) {
    // Mode 0600 keeps the new file private until copy_open_file sets the source's permission bits
    // on it.
    return Fd(::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
}

// Loops because write may take fewer bytes than asked: 10 bytes written as 6 and then 4 advance
// data and shrink size twice. A write interrupted by a signal is retried.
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

IoResult<std::string> link_text(int folder, const char* name) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name, buffer.data(), buffer.size());
        if (n < 0) return IoResult<std::string>::failure(IoError{errno});
        // A result that fills the whole buffer may have been cut short, so only a shorter one
        // counts as complete: a 300-byte target fails to fit 256 bytes and fits 512. The text is
        // not NUL-terminated, hence the resize to n.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The buffer of the calls that hand blocks to an observer.
class ObservedBuffer final : public ByteSink {
public:
    explicit ObservedBuffer(BlockObserver observe) : observe_(std::move(observe)) {}
    // Every read lands in the same buffer, so an observer sees each block only during its call and
    // must copy what it keeps.
    std::span<unsigned char> room() override { return buffer_.bytes(); }
    void filled(std::size_t count) override {
        // With no observer the bytes are simply dropped, which copy_content's read/write fallback
        // relies on.
        if (observe_) observe_(buffer_.bytes().first(count));
    }

private:
    ReadBuffer buffer_;
    BlockObserver observe_;
};

// Reads the rest of `from` into `sink`; with `to` (not -1), writes each piece there before the sink
// takes it, so that the sink sees the bytes as written.
IoStatus pump(int from, ByteSink& sink, int to) {
    // Stops at the first zero-byte read (end of file). Reads interrupted by a signal are retried;
    // any other read or write error ends it with that errno.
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

// With a sink every byte has to pass through user space so that the sink sees it; only without one
// may the kernel do the copy.
IoStatus copy_content(int from, int to, ByteSink* through) {
    if (through != nullptr) return pump(from, *through, to);
    // copy_file_range lets the kernel move the bytes; read/write where it cannot.
    std::size_t copied = 0;
    for (;;) {
        // Asks for up to 2^26 bytes (64 MiB) per call and repeats until it returns 0 at end of
        // file. Null offsets make both files' own positions advance.
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, std::size_t{1} << 26, 0);
        if (n > 0) {
            copied += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) return {};
        if (errno == EINTR) continue;
        // Falls back only while nothing has been copied yet, so an error after partial progress is
        // reported, not hidden. These four codes are taken to mean the kernel copy does not apply
        // to these files.
        if (copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
            break;
        return last_error();
    }
    // A buffer with no observer: pump then only writes to `to`.
    ObservedBuffer plain({});
    return pump(from, plain, to);
}

// Keeps the folder's open descriptor for the *at calls and its path for naming entries in handles
// and in give_to_folder_owner.
class LinuxFolder final : public OpenFolder {
public:
    LinuxFolder(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    const std::filesystem::path& path() const override { return path_; }
    int fd() const { return fd_.get(); }

private:
    Fd fd_;
    std::filesystem::path path_;
};

// Valid only for folders made by folder_handle, because the static_cast does no check.
int fd_of(const OpenFolder& folder) { return static_cast<const LinuxFolder&>(folder).fd(); }

IoResult<FolderHandle> folder_handle(int fd, std::filesystem::path path) {
    // A negative fd means the open failed, and its errno becomes the error.
    if (fd < 0) return IoResult<FolderHandle>::failure(IoError{errno});
    return FolderHandle(std::make_unique<LinuxFolder>(fd, std::move(path)));
}

IoResult<std::vector<std::string>> list_open_folder(int fd) {
    // fdopendir takes the descriptor over; the caller's stays open.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return IoResult<std::vector<std::string>>::failure(IoError{errno});
    DIR* dir = ::fdopendir(own);
    if (dir == nullptr) {
        const int code = errno;
        ::close(own);
        return IoResult<std::vector<std::string>>::failure(IoError{code});
    }
    ::rewinddir(dir);
    std::vector<std::string> names;
    // errno is cleared before each readdir because a null return means either the end or an error;
    // only a nonzero errno afterwards marks an error.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    const int code = errno;
    ::closedir(dir);
    if (code != 0) return IoResult<std::vector<std::string>>::failure(IoError{code});
    return names;
}

IoStatus read_open_file(int fd, ByteSink& sink) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return pump(fd, sink, -1);
}

// Fills `piece` as far as the file goes; answers how much it holds.
IoResult<std::size_t> read_piece(int fd, std::span<unsigned char> piece) {
    // Reads until the piece is full or the file ends, so a short count always means end of file: a
    // 10-byte file read in 4-byte pieces gives 4, 4, then 2.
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

// Splits the buffer in halves and compares the two files piece by piece, from their current
// positions. With a 16-byte buffer the halves hold 8 bytes each: two equal 10-byte files compare 8
// against 8, then 2 against 2, and since 2 < 8 the answer is true.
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
        // A short piece means both files have ended together, because their counts already
        // matched.
        if (from_a.value() < half) return true;
    }
}

// Copies an open regular file into a file created anew, with the permission bits only: a copy
// never carries setuid, setgid or sticky over to another owner.
IoStatus copy_open_file(const RegularFile& from, int folder, const char* name, ByteSink* through) {
    Fd target = create_exclusive(folder, name);
    if (target.get() < 0) return last_error();
    IoStatus done = copy_content(from.fd.get(), target.get(), through);
    // Only after the content is written are the source's permission bits applied, on the
    // descriptor and not by name.
    if (done && ::fchmod(target.get(), from.st.st_mode & permission_bits) != 0) done = last_error();
    // A large file starts writing now, so that the later flush of the whole file system has little
    // left to wait for; small ones are cheaper written together by that flush.
    if (done && from.st.st_size >= early_write_size) ::sync_file_range(target.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (done) done = target.close();
    // A new file that could not be filled is ours alone to remove.
    if (!done) ::unlinkat(folder, name, 0);
    return done;
}

// This path only names the entry for handles and for give_to_folder_owner; the file calls
// themselves go through the folder's descriptor.
std::filesystem::path in(const OpenFolder& folder, const std::string& name) { return folder.path() / name; }

class SystemFileOps final : public FileOps {
public:
    // lstat describes a link itself, not what it leads to.
    IoResult<EntryInfo> entry_info(const std::filesystem::path& path) override {
        struct stat st {};
        return info_or_missing(::lstat(path.c_str(), &st), st);
    }

    // stat follows links, so a dangling link reads as missing.
    IoResult<EntryInfo> resolved_info(const std::filesystem::path& path) override {
        struct stat st {};
        return info_or_missing(::stat(path.c_str(), &st), st);
    }

    IoResult<std::filesystem::path> resolve_links(const std::filesystem::path& path) override {
        // realpath with a null buffer allocates its result with malloc, hence the free once the
        // result has been copied into a path.
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) return IoResult<std::filesystem::path>::failure(IoError{errno});
        std::filesystem::path result(resolved);
        ::free(resolved);
        return result;
    }

    IoResult<std::vector<std::string>> list_folder(const std::filesystem::path& path) override {
        // O_NOFOLLOW makes a link at the path fail instead of listing its target.
        const Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.get() < 0) return IoResult<std::vector<std::string>>::failure(IoError{errno});
        return list_open_folder(fd.get());
    }

    // Collects every block into one string; on failure no partial content is returned.
    IoResult<std::string> read_file(const std::filesystem::path& path) override {
        std::string content;
        auto status = read_blocks(path, [&](std::span<const unsigned char> bytes) {
            content.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        });
        if (!status) return IoResult<std::string>::failure(status.error());
        return content;
    }

    IoStatus read_blocks(const std::filesystem::path& path, const BlockObserver& block) override {
        auto fd = open_regular(path);
        if (!fd) return IoStatus::failure(fd.error());
        ObservedBuffer sink(block);
        return read_open_file(fd.value()->fd.get(), sink);
    }

    IoStatus write_file(const std::filesystem::path& path, std::string_view bytes) override {
        // Unlike the copies, this opens an existing file and truncates it in place; a final link
        // is not followed, and 0666 is reduced by the umask when the file is new.
        Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (fd.get() < 0) return last_error();
        if (auto s = write_all(fd.get(), bytes.data(), bytes.size()); !s) return s;
        // fsync comes before ownership changes and close, so the content is on disk before success
        // is reported.
        if (::fsync(fd.get()) != 0) return last_error();
        give_to_folder_owner(path);
        return fd.close();
    }

    IoStatus copy_file(const std::filesystem::path& from, const std::filesystem::path& to,
                       const BlockObserver& observe) override {
        // The source is opened before the destination is touched, so a source that cannot be
        // opened leaves the destination as it was.
        auto source = open_regular(from);
        if (!source) return IoStatus::failure(source.error());
        // What is at the destination is replaced (a link itself, never what it leads to).
        struct stat existing {};
        // A folder at the destination is left in place, and the exclusive create then fails with
        // EEXIST.
        if (::lstat(to.c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode)) {
            if (::unlink(to.c_str()) != 0) return last_error();
        }
        ObservedBuffer seen(observe);
        // With an observer the bytes go through pump; without one the kernel copy can be used.
        if (auto copied = copy_open_file(*source.value(), AT_FDCWD, to.c_str(), observe ? &seen : nullptr);
            !copied)
            return copied;
        give_to_folder_owner(to);
        return {};
    }

    // Nothing is removed first: an existing destination of any type makes the exclusive create
    // fail with EEXIST.
    IoStatus copy_to_new_file(const std::filesystem::path& from, const std::filesystem::path& to) override {
        auto source = open_regular(from);
        if (!source) return IoStatus::failure(source.error());
        if (auto copied = copy_open_file(*source.value(), AT_FDCWD, to.c_str(), nullptr); !copied)
            return copied;
        give_to_folder_owner(to);
        return {};
    }

    IoStatus rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return status_of(::rename(from.c_str(), to.c_str()));
    }
    IoStatus remove_file(const std::filesystem::path& path) override { return status_of(::unlink(path.c_str())); }
    IoStatus remove_empty_folder(const std::filesystem::path& path) override {
        return status_of(::rmdir(path.c_str()));
    }
    IoStatus make_folder(const std::filesystem::path& path) override {
        // 0777 is reduced by the umask; the folder-relative make_folder uses 0700 instead.
        return created(::mkdir(path.c_str(), 0777), path);
    }
    IoStatus make_link(const std::string& target, const std::filesystem::path& path) override {
        return created(::symlink(target.c_str(), path.c_str()), path);
    }
    IoResult<std::string> read_link(const std::filesystem::path& path) override {
        return link_text(AT_FDCWD, path.c_str());
    }
    IoStatus make_fifo(const std::filesystem::path& path, std::uint32_t mode) override {
        return created(::mkfifo(path.c_str(), mode), path);
    }
    IoStatus make_socket_node(const std::filesystem::path& path, std::uint32_t mode) override {
        // mknod with S_IFSOCK makes a socket file that nothing listens on; mode is ORed in as
        // given.
        return created(::mknod(path.c_str(), S_IFSOCK | mode, 0), path);
    }
    IoStatus set_mode(const std::filesystem::path& path, std::uint32_t mode) override {
        // AT_SYMLINK_NOFOLLOW: a link at the path is never followed to its target.
        return status_of(::fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW));
    }
    IoStatus sync_folder(const std::filesystem::path& path) override {
        Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0) return last_error();
        // fsync on the folder makes changes to its entries, such as creations, renames and
        // removals, durable.
        if (::fsync(fd.get()) != 0) return last_error();
        return fd.close();
    }
    IoStatus sync_file_system(const std::filesystem::path& path) override {
        Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0) return last_error();
        // syncfs flushes the whole file system that holds the path, not only this folder.
        if (::syncfs(fd.get()) != 0) return last_error();
        return fd.close();
    }

    IoResult<FolderHandle> open_folder(const std::filesystem::path& path) override {
        // Unlike the folder-relative open_folder, this one follows a link at the final name.
        return folder_handle(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), path);
    }
    IoResult<FolderHandle> open_folder(const OpenFolder& in, const std::string& name) override {
        // O_NOFOLLOW: a link named `name` fails instead of being followed.
        return folder_handle(::openat(fd_of(in), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW),
                             quendrel::in(in, name));
    }
    IoResult<EntryInfo> entry_info(const OpenFolder& in, const std::string& name) override {
        struct stat st {};
        return info_or_missing(::fstatat(fd_of(in), name.c_str(), &st, AT_SYMLINK_NOFOLLOW), st);
    }
    IoResult<std::vector<std::string>> list_folder(const OpenFolder& folder) override {
        return list_open_folder(fd_of(folder));
    }
    // Unlike the path version, the caller's sink takes the bytes directly.
    IoStatus read_blocks(const OpenFolder& in, const std::string& name, ByteSink& sink) override {
        auto fd = open_regular(fd_of(in), name.c_str());
        if (!fd) return IoStatus::failure(fd.error());
        return read_open_file(fd.value()->fd.get(), sink);
    }
    IoResult<std::string> read_link(const OpenFolder& in, const std::string& name) override {
        return link_text(fd_of(in), name.c_str());
    }
    IoResult<bool> same_bytes(const OpenFolder& a, const std::string& a_name, const OpenFolder& b,
                              const std::string& b_name, std::span<unsigned char> buffer) override {
        // Both files are opened before comparing and stay open until the comparison ends; if
        // either cannot be opened, nothing is compared.
        auto file_a = open_regular(fd_of(a), a_name.c_str());
        if (!file_a) return IoResult<bool>::failure(file_a.error());
        auto file_b = open_regular(fd_of(b), b_name.c_str());
        if (!file_b) return IoResult<bool>::failure(file_b.error());
        return same_open_files(file_a.value()->fd.get(), file_b.value()->fd.get(), buffer);
    }
    IoStatus copy_file(const OpenFolder& from, const std::string& from_name, const OpenFolder& to,
                       const std::string& to_name, ByteSink* through) override {
        // Nothing is removed first here: an existing to_name fails the exclusive create.
        auto source = open_regular(fd_of(from), from_name.c_str());
        if (!source) return IoStatus::failure(source.error());
        if (auto copied = copy_open_file(*source.value(), fd_of(to), to_name.c_str(), through); !copied)
            return copied;
        give_to_folder_owner(quendrel::in(to, to_name));
        return {};
    }
    IoStatus make_folder(const OpenFolder& in, const std::string& name) override {
        // 0700 is further reduced by the umask, so a new folder starts private to this process's
        // user.
        return created(::mkdirat(fd_of(in), name.c_str(), 0700), quendrel::in(in, name));
    }
    IoStatus make_link(const std::string& target, const OpenFolder& in, const std::string& name) override {
        return created(::symlinkat(target.c_str(), fd_of(in), name.c_str()), quendrel::in(in, name));
    }
    IoStatus make_fifo(const OpenFolder& in, const std::string& name, std::uint32_t mode) override {
        // Here, unlike the path-based call, mode is cut to its permission bits before it reaches
        // mkfifoat.
        return created(::mkfifoat(fd_of(in), name.c_str(), mode & permission_bits), quendrel::in(in, name));
    }
    IoStatus make_socket_node(const OpenFolder& in, const std::string& name, std::uint32_t mode) override {
        return created(::mknodat(fd_of(in), name.c_str(), S_IFSOCK | (mode & permission_bits), 0),
                       quendrel::in(in, name));
    }
    IoStatus remove_file(const OpenFolder& in, const std::string& name) override {
        return status_of(::unlinkat(fd_of(in), name.c_str(), 0));
    }
    std::vector<IoStatus> remove_files(const OpenFolder& in, const std::vector<std::string>& names) override {
        // One result per name, in the same order. Each slot is written by one thread only, since
        // each index comes from the shared counter just once.
        std::vector<IoStatus> removed(names.size());
        std::atomic<std::size_t> next{0};
        const auto remove_next = [&] {
            // Each next++ on the atomic hands an index to one thread; a thread stops once the
            // counter passes the last name.
            for (std::size_t i = next++; i < names.size(); i = next++) removed[i] = remove_file(in, names[i]);
        };
        {
            // The jthreads join when this block ends, so every slot is filled before removed is
            // returned.
            std::vector<std::jthread> helpers;
            // At most removal_threads - 1 helpers because this thread works too, so at most 8
            // removals run at once.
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
        // AT_REMOVEDIR makes unlinkat act as rmdir, so a folder that is not empty fails.
        return status_of(::unlinkat(fd_of(in), name.c_str(), AT_REMOVEDIR));
    }
    IoStatus set_mode(const OpenFolder& in, const std::string& name, std::uint32_t mode) override {
        return status_of(::fchmodat(fd_of(in), name.c_str(), mode, AT_SYMLINK_NOFOLLOW));
    }
    IoStatus set_owner(const OpenFolder& in, const std::string& name, std::uint32_t owner,
                       std::uint32_t group) override {
        // AT_SYMLINK_NOFOLLOW changes the owner of a link itself, not of its target.
        return status_of(::fchownat(fd_of(in), name.c_str(), owner, group, AT_SYMLINK_NOFOLLOW));
    }
};

// While null, file_ops() returns the system operations.
FileOps* current_ops = nullptr;

}  // namespace

// The base version removes the names one after another and gives one status per name, in order;
// SystemFileOps overrides it with helper threads.
std::vector<IoStatus> FileOps::remove_files(const OpenFolder& in, const std::vector<std::string>& names) {
    std::vector<IoStatus> removed;
    for (const auto& name : names) removed.push_back(remove_file(in, name));
    return removed;
}

FileOps& system_file_ops() {
    // One instance for the whole program, built on first use.
    static SystemFileOps ops;
    return ops;
}

FileOps& file_ops() { return current_ops != nullptr ? *current_ops : system_file_ops(); }

// Passing nullptr goes back to the system operations.
void set_file_ops(FileOps* ops) { current_ops = ops; }

}  // namespace quendrel
