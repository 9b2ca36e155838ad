// The toolkit and the tray application come from the display library, loaded for them.

#include "app/application.h"
#include "app/toolkit.h"
#include "app/tray_application.h"
#include "base/output_line.h"
#include "platform/display_library.h"

namespace quendrel {

class Toolkit::Running {
public:
    explicit Running(std::unique_ptr<DisplayLibrary::Toolkit> toolkit) : toolkit_(std::move(toolkit)) {}

private:
    std::unique_ptr<DisplayLibrary::Toolkit> toolkit_;
};

// Loads the library unless the display check already did.
Toolkit::Toolkit(const CoreContext& core, const std::string& program, int termination_notice) {
    if (auto library = display_library(core.language())) {
        running_ = std::make_unique<Running>(library.value()->start_toolkit(core, program, termination_notice));
    }
}

Toolkit::~Toolkit() = default;

int run_tray_application(const CoreContext& core, MessageBoxes& boxes, const std::string& argv0,
                         const TrayInstance& instance) {
    const auto library = display_library(core.language());
    if (!library) {
        write_line(stderr, library.error());
        return tray_start_failed;
    }
    return library.value()->run_tray(core, boxes, argv0, instance.runtime_folder, instance.error);
}

}  // namespace quendrel
