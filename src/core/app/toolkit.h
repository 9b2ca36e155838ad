#pragma once
// The widget toolkit of one run. It is owned by the function that runs the program, never by a static,
// so it outlives every Qt object of the run and is gone before Qt's own process-wide objects.

#include <memory>
#include <string>

#include "platform/core_context.h"

namespace quendrel {

class Toolkit {
public:
    // Needs a reachable display (display_reachable() in platform/display.h), or Qt aborts. A box open
    // while a switch holds back a request to end the process is closed (Cancel) once
    // `termination_notice` says so: pass termination_notice() of the code that switches
    // (platform/termination.h). Qt's own texts follow `core`'s language; `core` outlives the toolkit.
    Toolkit(const CoreContext& core, const std::string& program, int termination_notice);
    ~Toolkit();
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

private:
    // The toolkit itself lives in the display library (app/qt_toolkit.h), loaded for it.
    class Running;
    std::unique_ptr<Running> running_;
};

}  // namespace quendrel
