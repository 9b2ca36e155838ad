#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace quendrel {
namespace {

bool fits_pid(std::uint32_t id) {
    return id != 0 && id <= static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max());
}

// A thread that was joined may still be listed for a moment, as a task that has ended: only tasks
// still running count. One whose state cannot be read counts as running, unless it is gone.
bool task_running(int tasks, const char* id) {
    char path[NAME_MAX + sizeof "/stat"];
    std::snprintf(path, sizeof path, "%s/stat", id);
    const int file = ::openat(tasks, path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return errno != ENOENT && errno != ESRCH;
    char line[512] = {};
    const ssize_t got = ::read(file, line, sizeof line - 1);
    const int read_error = errno;
    ::close(file);
    if (got <= 0) return got == 0 || read_error != ESRCH;
    // "tid (name) S ...": the name may hold anything, the state follows its last ")".
    const char* end_of_name = std::strrchr(line, ')');
    if (end_of_name == nullptr || end_of_name[1] == '\0') return true;
    const char state = end_of_name[2];
    return state != 'Z' && state != 'X' && state != 'x';
}

// Nothing the parent's terminal or readers see: the standard descriptors lead nowhere, and the
// signals that end a process do so again.
void detach_from_parent() {
    (void)::setsid();
    const int nowhere = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nowhere >= 0) {
        for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) (void)::dup2(nowhere, standard);
        ::close(nowhere);
    }
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) (void)::signal(signal_number, SIG_DFL);
    sigset_t none;
    ::sigemptyset(&none);
    (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

bool process_exists(std::uint32_t id) {
    // Signal 0 only asks; 0 and what does not fit a pid would name a group or every process.
    if (!fits_pid(id)) return false;
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

std::optional<std::size_t> running_threads(std::uint32_t id) {
    if (!fits_pid(id)) return std::nullopt;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%u/task", static_cast<unsigned>(id));
    // The kernel's folder, opened as a folder and never through a link.
    const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return std::nullopt;
    DIR* tasks = ::fdopendir(folder);
    if (tasks == nullptr) {
        ::close(folder);
        return std::nullopt;
    }
    std::size_t running = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(tasks);
        if (entry == nullptr) break;
        if (entry->d_name[0] != '.' && task_running(::dirfd(tasks), entry->d_name)) ++running;
    }
    const bool listed_whole = errno == 0;
    ::closedir(tasks);
    if (!listed_whole) return std::nullopt;
    return running;
}

bool run_in_detached_child(const std::function<void()>& work) {
    if (running_threads(current_process_id()) != 1u) return false;
    // What is buffered is the parent's to write, once.
    (void)std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child != 0) return child > 0;
    detach_from_parent();
    try {
        work();
    } catch (...) {
        // What is left undone, the next start finishes.
    }
    ::_exit(0);
}

void end_process_now(int code) {
    (void)std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace quendrel
