#pragma once
// An application object for tests that need an event loop: the one that runs already, or one of its
// own for as long as this object lives.

#include <QCoreApplication>
#include <memory>

namespace quendrel::testing {

class CoreApplication {
public:
    CoreApplication() {
        if (QCoreApplication::instance() == nullptr) own_ = std::make_unique<QCoreApplication>(argc_, nullptr);
    }

private:
    int argc_ = 0;
    std::unique_ptr<QCoreApplication> own_;
};

}  // namespace quendrel::testing
