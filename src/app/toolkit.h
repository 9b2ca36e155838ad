#pragma once
// The widget toolkit of one run. It is owned by the function that runs the program, never by a static,
// so it outlives every Qt object of the run and is gone before Qt's own process-wide objects.

#include <memory>
#include <string>

namespace quendrel {

class Toolkit {
public:
    // Needs a reachable display (display_reachable() in platform/display.h), or Qt aborts.
    explicit Toolkit(const std::string& program);
    ~Toolkit();
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

private:
    // In the program users run, the toolkit lives in its display library; elsewhere in this process.
    class Running;
    std::unique_ptr<Running> running_;
};

}  // namespace quendrel
