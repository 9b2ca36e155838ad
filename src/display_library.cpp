// The display library of the program users run, put together: the tray application with its
// settings window, the toolkit and the boxes, offered to the program through one C function. Its own
// copy of the program's code stays private to it (the link hides every other symbol).

#include <memory>

#include "app/language_setting.h"
#include "app/toolkit.h"
#include "app/tray_application.h"
#include "base/language_flag.h"
#include "platform/display_library.h"
#include "platform/linux/x11_display.h"
#include "settings_ui/window_controller.h"

namespace quendrel {
namespace {

class HeldToolkit : public DisplayLibrary::Toolkit {
public:
    HeldToolkit(const std::string& program, int termination_notice) : toolkit_(program, termination_notice) {}

private:
    quendrel::Toolkit toolkit_;
};

class InProcessDisplay : public DisplayLibrary {
public:
    bool x11_display_reachable() override { return quendrel::x11_display_reachable(); }

    std::unique_ptr<Toolkit> start_toolkit(const std::string& program, int termination_notice) override {
        return std::make_unique<HeldToolkit>(program, termination_notice);
    }

    MessageBoxes& message_boxes() override { return system_message_boxes(); }

    void use_language(bool english) override { set_ui_language_english(english); }

    int run_tray(const CoreContext& core, const std::string& argv0, const std::filesystem::path& runtime_folder,
                 const std::optional<std::string>& instance_error) override {
        apply_language_setting(Language::Auto);
        WindowController window;
        return run_tray_application(core, argv0, {runtime_folder, instance_error}, window);
    }
};

}  // namespace
}  // namespace quendrel

extern "C" __attribute__((visibility("default"))) quendrel::DisplayLibrary* quendrel_display_library() {
    static quendrel::InProcessDisplay library;
    return &library;
}
