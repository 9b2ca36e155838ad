#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/linux/core/descriptors.h"

namespace quendrel {
namespace {

using Locked = IoResult<std::optional<FileLock>>;

// Read access is enough to lock, so a lock file made by an elevated run still serves its user, who
// gets it through the descriptor of its folder.
int open_lock_file(const std::filesystem::path& file, CreatedEntryOwner owner) {
    const Fd folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return -1;
    const std::string name_text = file.filename().native();
    const char* name = name_text.c_str();
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_CREAT;
    int descriptor = ::openat(folder.get(), name, flags | O_RDWR, 0644);
    if (descriptor < 0 && errno == EACCES) descriptor = ::openat(folder.get(), name, flags | O_RDONLY, 0644);
    if (descriptor >= 0) give_open_entry_to_folder_owner(owner, folder.get(), descriptor);
    return descriptor;
}

// Waits for the lock on `descriptor`: nothing when the wait ran out.
Locked wait_for_lock(FileLock lock, int descriptor, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(2);
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return Locked::failure(IoError{errno});
        if (std::chrono::steady_clock::now() >= deadline) return Locked(std::nullopt);
        // flock has no timed wait: look again soon, less often the longer it takes.
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    return Locked(std::move(lock));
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

Locked lock_file(const std::filesystem::path& file, std::chrono::milliseconds wait, CreatedEntryOwner owner) {
    const int descriptor = open_lock_file(file, owner);
    if (descriptor < 0) return Locked::failure(IoError{errno});
    return wait_for_lock(FileLock(descriptor), descriptor, wait);
}

Locked lock_folder(const OpenFolder& folder, std::chrono::milliseconds wait) {
    // A description of its own, so that the lock goes with this object and with nothing else.
    const int descriptor = ::openat(descriptor_of(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return Locked::failure(IoError{errno});
    return wait_for_lock(FileLock(descriptor), descriptor, wait);
}

}  // namespace quendrel
