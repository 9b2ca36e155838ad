#pragma once
// The widget toolkit of one run. It is owned by the function that runs the program, never by a static,
// so it outlives every Qt object of the run and is gone before Qt's own process-wide objects.

#include <QApplication>
#include <memory>
#include <string>

namespace quendrel {

class Toolkit {
public:
    // Needs a reachable display (display_reachable() in platform/display.h), or Qt aborts.
    explicit Toolkit(const std::string& program);
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

private:
    // QApplication keeps referring to argc and argv, so they live as long as it does.
    std::string program_;
    int argc_ = 1;
    char* argv_[2];
    std::unique_ptr<QApplication> application_;
};

}  // namespace quendrel
