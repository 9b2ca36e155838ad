#pragma once
// The widget toolkit itself, in the display library; the rest of the program reaches it as `Toolkit`
// (app/toolkit.h), which the display library's loader makes of it.

#include <memory>
#include <string>

#include "platform/core_context.h"

class QApplication;

namespace quendrel {

class BoxesClosedOnTermination;
class QtTranslations;

class QtToolkit {
public:
    // Qt's own texts follow `core`'s language; `core` outlives the toolkit.
    QtToolkit(const CoreContext& core, const std::string& program, int termination_notice);
    ~QtToolkit();
    QtToolkit(const QtToolkit&) = delete;
    QtToolkit& operator=(const QtToolkit&) = delete;

private:
    // QApplication keeps referring to argc and argv, so they live as long as it does.
    std::string program_;
    int argc_ = 1;
    char* argv_[2];
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<BoxesClosedOnTermination> boxes_closed_on_termination_;  // goes before the application
    std::unique_ptr<QtTranslations> translations_;
};

}  // namespace quendrel
