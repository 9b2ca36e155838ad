/*
 * Takes an exclusive, non-blocking flock on the runtime folder's instance.lock, so a second
 * process sharing that folder gets HeldByAnother rather than an error; any other failure becomes a
 * bilingual message ending in strerror's text.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/ui_language.h"

namespace quendrel {

Result<InstanceLock> acquire_instance_lock(UiLanguage language, const std::filesystem::path& runtime_folder) {
    std::filesystem::path file = runtime_folder / "instance.lock";
    auto failure = [&file, language] {
        std::string reason = std::strerror(errno);
        return Result<InstanceLock>::failure(
            bilingual(language, "Instanzsperre " + file.string() + " konnte nicht gesetzt werden: " + reason,
                      "Could not take the instance lock " + file.string() + ": " + reason));
    };
    // O_NOFOLLOW refuses a link placed at the lock's name.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return failure();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        // close may overwrite errno, and failure() reads errno for its reason.
        errno = error;
        if (error == EWOULDBLOCK) return InstanceLock::HeldByAnother;
        return failure();
    }
    // The descriptor stays open on purpose: the lock lasts as long as the process.
    return InstanceLock::Acquired;
}

}  // namespace quendrel
