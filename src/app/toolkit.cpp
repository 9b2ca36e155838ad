#include "app/toolkit.h"

#include <QApplication>

#include "platform/boxes_closed_on_termination.h"
#include "platform/qt_translations.h"

namespace quendrel {

class Toolkit::Running {
public:
    Running(const std::string& program, int termination_notice)
        : program_(program), argv_{program_.data(), nullptr} {
        application_ = std::make_unique<QApplication>(argc_, argv_);
        QApplication::setQuitOnLastWindowClosed(false);
        boxes_closed_on_termination_ = std::make_unique<BoxesClosedOnTermination>(termination_notice);
        translations_ = std::make_unique<QtTranslations>();
    }

private:
    // QApplication keeps referring to argc and argv, so they live as long as it does.
    std::string program_;
    int argc_ = 1;
    char* argv_[2];
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<BoxesClosedOnTermination> boxes_closed_on_termination_;  // goes before the application
    std::unique_ptr<QtTranslations> translations_;
};

Toolkit::Toolkit(const std::string& program, int termination_notice)
    : running_(std::make_unique<Running>(program, termination_notice)) {}

Toolkit::~Toolkit() = default;

}  // namespace quendrel
