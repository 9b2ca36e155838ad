#include "app/command_line_boxes.h"

#include "base/output_line.h"

#include "platform/display.h"

namespace quendrel {

bool CommandLineBoxes::can_ask() { return boxes_.display() == nullptr || shows_real_boxes(); }

// The X server is asked through the display library: loaded only when DISPLAY names one.
bool CommandLineBoxes::shows_real_boxes() {
    LoadedDisplay* display = boxes_.display();
    if (headless_ || display == nullptr) return false;
    if (!display_reachable_) {
        const UiLanguage language = core_.language();
        display_reachable_ =
            !display_unreachable_reason(language, [&] { return display->x11_display_reachable(language); }).has_value();
    }
    return *display_reachable_;
}

// Without a real box the text goes to stderr anyway; with one it goes there too. A library that cannot
// be loaded starts no toolkit, and its boxes go to stderr.
void CommandLineBoxes::prepare(const std::string& text) {
    if (!shows_real_boxes()) return;
    write_line(stderr, text);
    if (toolkit_) return;
    if (const auto library = boxes_.display()->load(core_.language())) {
        toolkit_ = library.value()->start_toolkit(core_, "quendrel", core_.termination.notice());
    }
}

void CommandLineBoxes::information(const std::string& text) {
    prepare(text);
    message_box(boxes_, BoxParent(), BoxLevel::Information, BoxButtons::Ok, text);
}

void CommandLineBoxes::error(const std::string& text) {
    prepare(text);
    show_error(boxes_, BoxParent(), text);
}

void CommandLineBoxes::warnings(const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : "\n\n") + text;
    prepare(joined);
    show_warnings(boxes_, BoxParent(), texts);
}

bool CommandLineBoxes::ask_yes_no(const std::string& text) {
    prepare(text);
    return quendrel::ask_yes_no(boxes_, BoxParent(), text);
}

BoxAnswer CommandLineBoxes::ask_yes_no_cancel(const std::string& text) {
    prepare(text);
    return quendrel::ask_yes_no_cancel(boxes_, BoxParent(), text);
}

}  // namespace quendrel
