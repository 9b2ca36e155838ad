// Runs a program and tells how long it ran and its own peak resident memory, as
// "<exit code> <seconds> <peak KiB>" written to descriptor 3.
//
// The benchmarks start every measured program through this small one. A process the benchmark
// creates inherits the benchmark's peak resident set: Linux carries the peak of the memory a process
// leaves at exec into its new program's figure, and the benchmark holds the data of thousands of
// targets. This program is started anew and stays small, so its child's figure is the measured
// program's own, as `/usr/bin/time` reports it.
//
// Usage: run_measured <program> [arguments...]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace {

constexpr int report_fd = 3;

int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || ::fcntl(report_fd, F_SETFD, FD_CLOEXEC) != 0) {
        std::fprintf(stderr, "usage: run_measured <program> [arguments...], with descriptor 3 open for the report\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        ::execvp(argv[1], argv + 1);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::dprintf(report_fd, "%d %.9f %ld\n", exit_code_of(status), seconds, usage.ru_maxrss);
    return 0;
}
