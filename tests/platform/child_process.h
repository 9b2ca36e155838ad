#pragma once
// A real child process for tests: its standard input and output are pipes to the test, and it is
// ended (SIGTERM) and reaped when the object goes, or when the test process dies.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace quendrel::testing {

class ChildProcess {
public:
    // `environment` entries (NAME=value) are added to the test's own environment or replace its values.
    // With `errors_too`, the child's standard error goes to the same pipe as its output.
    explicit ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                          bool errors_too = false) {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
        std::vector<std::string> variables = merged_environment(environment);
        std::vector<std::string> argument_copy = arguments;
        std::vector<char*> argv = pointers(argument_copy);
        std::vector<char*> envp = pointers(variables);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // A fresh process: requests to end it do so, whatever the test process inherited.
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int number : {SIGTERM, SIGINT, SIGHUP}) ::signal(number, SIG_DFL);
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            if (errors_too) ::dup2(output[1], 2);
            ::execvpe(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        input_ = input[1];
        output_ = output[0];
    }

    ~ChildProcess() {
        close_input();
        if (output_ >= 0) ::close(output_);
        if (pid_ > 0 && !exit_code_) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    int process_id() const { return pid_; }

    // Sends the child a signal, for example SIGKILL to cut it off where it stands.
    void send_signal(int number) {
        if (pid_ > 0 && !exit_code_) ::kill(pid_, number);
    }

    // One line of the child's output without its line feed; nothing at its end or after `timeout`.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable{output_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char chunk[256];
            ssize_t got = ::read(output_, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // Everything the child writes until it closes its output.
    std::string read_all(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::string text;
        while (auto line = read_line(timeout)) text += *line + "\n";
        return text + std::exchange(buffer_, {});
    }

    // The child then reads end-of-file.
    void close_input() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }

    // Waits for the child to end; its exit code, or -1 when it did not exit normally.
    int wait() {
        if (started() && !exit_code_) collect(0);
        return exit_code_.value_or(-1);
    }

    // Whether the child has ended, without waiting for it.
    bool ended() {
        if (started() && !exit_code_) collect(WNOHANG);
        return exit_code_.has_value();
    }

private:
    void collect(int options) {
        int status = 0;
        pid_t got = 0;
        do got = ::waitpid(pid_, &status, options);
        while (got < 0 && errno == EINTR);
        if (got == pid_) exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::vector<std::string> merged_environment(const std::vector<std::string>& changes) {
        std::vector<std::string> result;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            std::string variable = *entry;
            bool replaced = false;
            for (const std::string& change : changes)
                replaced = replaced || variable.compare(0, change.find('=') + 1, change, 0, change.find('=') + 1) == 0;
            if (!replaced) result.push_back(variable);
        }
        result.insert(result.end(), changes.begin(), changes.end());
        return result;
    }

    static std::vector<char*> pointers(std::vector<std::string>& texts) {
        std::vector<char*> result;
        for (std::string& text : texts) result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
    std::optional<int> exit_code_;
};

// Runs a program to its end; its exit code.
inline int run_process(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    ChildProcess child(arguments, environment);
    if (!child.started()) return -1;
    child.close_input();
    return child.wait();
}

}  // namespace quendrel::testing
