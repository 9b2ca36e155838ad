#pragma once
// The widget toolkit itself, in the display library: the one kind of `Toolkit`
// (platform/display_library.h) that the library starts for the program's boxes, and that the tray
// application holds for its run.

#include <memory>
#include <string>

#include "platform/core_context.h"
#include "platform/display_library.h"

class QApplication;

namespace quendrel {

class BoxesClosedOnTermination;
class QtTranslations;

class QtToolkit final : public Toolkit {
public:
    // Qt's own texts follow `core`'s language; `core` outlives the toolkit.
    QtToolkit(const CoreContext& core, const std::string& program, int termination_notice);
    ~QtToolkit() override;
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
