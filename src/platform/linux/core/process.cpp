#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace quendrel {
namespace {

// A thread that was joined may still be listed for a moment, as a task that has ended: only tasks
// still running count.
bool task_running(const char* id) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%s/stat", id);
    std::FILE* file = std::fopen(path, "re");
    if (file == nullptr) return false;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    // "tid (name) S ...": the name may hold anything, the state follows its last ")".
    const char* end_of_name = read ? std::strrchr(line, ')') : nullptr;
    if (end_of_name == nullptr || end_of_name[1] == '\0') return true;
    const char state = end_of_name[2];
    return state != 'Z' && state != 'X' && state != 'x';
}

bool single_threaded() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) return false;
    int running = 0;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] != '.' && task_running(entry->d_name)) ++running;
    }
    ::closedir(tasks);
    return running == 1;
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
    if (id == 0 || id > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) return false;
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

bool run_in_detached_child(const std::function<void()>& work) {
    if (!single_threaded()) return false;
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
