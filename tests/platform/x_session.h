#pragma once
// A private X server (Xvfb) for one test process, on a display number the server picks itself, so
// tests can run side by side. DISPLAY is pointed at it.

#include <cstdlib>
#include <memory>
#include <string>

#include "child_process.h"

namespace quendrel::testing {

class XSession {
public:
    // Starts the server; `available()` says whether it runs.
    XSession() {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
        std::optional<std::string> number = server_->started() ? server_->read_line() : std::nullopt;
        if (!number || number->empty()) return;
        display_ = ":" + *number;
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
    }

    bool available() const { return !display_.empty(); }
    const std::string& display() const { return display_; }

    // Runs an X client (xdotool, ...) on this display to its end; its exit code.
    int run(const std::vector<std::string>& arguments) const { return run_process(arguments, {"DISPLAY=" + display_}); }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
};

}  // namespace quendrel::testing
