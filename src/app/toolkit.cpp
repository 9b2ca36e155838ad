#include "app/toolkit.h"

namespace quendrel {

Toolkit::Toolkit(const std::string& program) : program_(program), argv_{program_.data(), nullptr} {
    application_ = std::make_unique<QApplication>(argc_, argv_);
    QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace quendrel
