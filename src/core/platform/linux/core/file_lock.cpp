#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

#include "platform/linux/core/created_entries.h"
#include "platform/linux/core/descriptors.h"

namespace quendrel {
namespace {

using Locked = IoResult<std::optional<FileLock>>;
using Clock = std::chrono::steady_clock;

// How often a lock file removed under a waiter is looked for anew: only its own holders remove it.
constexpr int attempts = 100;

bool same_entry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the name `name` of `folder` leads to the file open as `descriptor`.
bool still_named(int folder, const char* name, int descriptor) {
    struct stat open {};
    struct stat named {};
    return ::fstat(descriptor, &open) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           same_entry(open, named);
}

// Opens the lock file for locking, which needs no more than reading. A missing one is made for `owner`
// (in a private place where that owner is not this process, so that it never lies at its name as
// anyone else's). One found is looked at first through a descriptor that opens nothing, and then opened
// again through that very descriptor, only when it is a regular file: a device or FIFO planted at the
// name is never opened, and what was found keeps its owner. One that is not the folder owner's (left by
// a run cut short before it gave it away, or put there by someone else) is no lock any run of this
// program holds: it is swapped, in one step, for one of the owner's, locked already. EAGAIN when the
// name changed hands between the looks.
IoResult<Fd> open_lock_file(int folder, const char* name, CreatedEntryOwner owner) {
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    const auto given = owner_for(owner, folder, std::nullopt);
    auto made = make_file_at(folder, name, given);
    if (made || made.error().code != EEXIST) return made;
    const Fd found(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (found.get() < 0) return IoResult<Fd>::failure(IoError{errno == ENOENT ? EAGAIN : errno});
    struct stat st {};
    struct stat holder {};
    if (::fstat(found.get(), &st) != 0 || ::fstat(folder, &holder) != 0) return IoResult<Fd>::failure(IoError{errno});
    if (S_ISLNK(st.st_mode)) return IoResult<Fd>::failure(IoError{ELOOP});
    if (!S_ISREG(st.st_mode)) return IoResult<Fd>::failure(IoError{EINVAL});
    // Locked before it takes the name, so that whoever opens it there waits for this run.
    if (st.st_uid != holder.st_uid)
        return swap_in_file_at(folder, name, given, st, [](int file) { ::flock(file, LOCK_EX | LOCK_NB); });
    const std::string through = "/proc/self/fd/" + std::to_string(found.get());
    Fd opened(::open(through.c_str(), flags & ~O_NOFOLLOW));
    if (opened.get() < 0) return IoResult<Fd>::failure(IoError{errno});
    return opened;
}

// Waits for the lock on `descriptor` until `deadline`: nothing when the wait ran out.
Locked wait_for_lock(FileLock lock, int descriptor, Clock::time_point deadline) {
    auto pause = std::chrono::milliseconds(2);
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return Locked::failure(IoError{errno});
        if (Clock::now() >= deadline) return Locked(std::nullopt);
        // flock has no timed wait: look again soon, less often the longer it takes.
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    return Locked(std::move(lock));
}

Locked lock_file_at(int folder, const char* name, std::chrono::milliseconds wait, CreatedEntryOwner owner) {
    const auto deadline = Clock::now() + wait;
    for (int attempt = 1;; ++attempt) {
        auto opened = open_lock_file(folder, name, owner);
        if (!opened && (opened.error().code != EAGAIN || attempt == attempts)) return Locked::failure(opened.error());
        if (!opened) continue;
        const int descriptor = opened.value().release();
        auto locked = wait_for_lock(FileLock(descriptor), descriptor, deadline);
        if (!locked || !locked.value()) return locked;
        // Its holder removed the file while this one waited: what counts is the file the name leads to.
        if (still_named(folder, name, descriptor)) return locked;
        if (attempt == attempts) return Locked(std::nullopt);
    }
}

}  // namespace

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}

void FileLock::release() {
    if (descriptor_ < 0) return;
    ::close(descriptor_);  // closing the only descriptor drops the lock
    descriptor_ = -1;
}

IoStatus FileLock::remove_file(const OpenFolder& folder, const std::string& name) const {
    if (!held() || !still_named(descriptor_of(folder), name.c_str(), descriptor_))
        return IoStatus::failure(IoError{ENOENT});
    if (::unlinkat(descriptor_of(folder), name.c_str(), 0) != 0) return IoStatus::failure(IoError{errno});
    return {};
}

Locked lock_file(const OpenFolder& folder, const std::string& name, std::chrono::milliseconds wait,
                 CreatedEntryOwner owner) {
    return lock_file_at(descriptor_of(folder), name.c_str(), wait, owner);
}

Locked lock_file(const std::filesystem::path& file, std::chrono::milliseconds wait, CreatedEntryOwner owner) {
    const Fd folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return Locked::failure(IoError{errno});
    return lock_file_at(folder.get(), file.filename().c_str(), wait, owner);
}

}  // namespace quendrel
