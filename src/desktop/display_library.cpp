// The display library put together: the tray application with its settings window, the toolkit and
// the boxes, offered to the program through one C function.

#include "display_library.h"

#include <memory>

#include "app/qt_toolkit.h"
#include "app/tray_application.h"
#include "platform/linux/qt_message_boxes.h"
#include "platform/linux/x11_display.h"
#include "settings_ui/window_controller.h"
#ifdef QUENDREL_TEST_HOOKS
#include "test_hooks.h"
#endif

namespace quendrel {
namespace {

class InProcessDisplay final : public DisplayLibrary {
public:
    bool x11_display_reachable() const override { return x11_server_answers(); }

    std::unique_ptr<Toolkit> start_toolkit(const CoreContext& core, const std::string& program,
                                           int termination_notice) const override {
        return std::make_unique<QtToolkit>(core, program, termination_notice);
    }

    BoxAnswer show_box(UiLanguage language, const BoxParent& parent, BoxLevel level, BoxButtons buttons,
                       const std::string& text) const override {
        return show_qt_message_box(language, parent, level, buttons, text);
    }

    int run_tray(const CoreContext& core, MessageBoxes& program_boxes, const std::string& argv0,
                 const std::filesystem::path& runtime_folder,
                 const std::optional<std::string>& instance_error) const override {
#ifdef QUENDREL_TEST_HOOKS
        TestHooks hooks(program_boxes);
        MessageBoxes& boxes = hooks.boxes();
        const TrayObserver tray_observer = hooks.tray_observer();
#else
        MessageBoxes& boxes = program_boxes;
        const TrayObserver tray_observer;  // nothing watches the tray of the program users run
#endif
        WindowController window;
        return run_tray_with_window(core, argv0, {runtime_folder, instance_error}, window, boxes, tray_observer);
    }
};

}  // namespace
}  // namespace quendrel

// A constant: the library keeps no state of its own.
extern "C" __attribute__((visibility("default"))) const quendrel::DisplayLibrary* quendrel_display_library() {
    static const quendrel::InProcessDisplay library{};
    return &library;
}
