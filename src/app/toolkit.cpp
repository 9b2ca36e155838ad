#include "app/toolkit.h"

#include <QApplication>

namespace quendrel {

class Toolkit::Running {
public:
    explicit Running(const std::string& program) : program_(program), argv_{program_.data(), nullptr} {
        application_ = std::make_unique<QApplication>(argc_, argv_);
        QApplication::setQuitOnLastWindowClosed(false);
    }

private:
    // QApplication keeps referring to argc and argv, so they live as long as it does.
    std::string program_;
    int argc_ = 1;
    char* argv_[2];
    std::unique_ptr<QApplication> application_;
};

Toolkit::Toolkit(const std::string& program) : running_(std::make_unique<Running>(program)) {}

Toolkit::~Toolkit() = default;

}  // namespace quendrel
