#include "app/command_line_boxes.h"

#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace quendrel {
namespace {

bool has_display() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Scripts and tests answer boxes through the environment; then no toolkit is needed.
bool boxes_answered_by_environment() { return std::getenv("QUENDREL_BOX_ANSWER") != nullptr; }

void start_toolkit_once() {
    static int argc = 1;
    static char name[] = "quendrel";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> application;
    if (!QCoreApplication::instance()) application = std::make_unique<QApplication>(argc, argv);
}

}  // namespace

bool CommandLineBoxes::can_ask() const { return boxes_answered_by_environment() || (!headless_ && has_display()); }

void CommandLineBoxes::prepare(const std::string& text) {
    std::cerr << text << std::endl;
    if (!headless_ && has_display() && !boxes_answered_by_environment()) start_toolkit_once();
}

void CommandLineBoxes::information(const std::string& text) {
    prepare(text);
    message_box(BoxParent(), BoxLevel::Information, BoxButtons::Ok, text);
}

void CommandLineBoxes::error(const std::string& text) {
    prepare(text);
    show_error(BoxParent(), text);
}

void CommandLineBoxes::warnings(const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : "\n\n") + text;
    prepare(joined);
    show_warnings(BoxParent(), texts);
}

bool CommandLineBoxes::ask_yes_no(const std::string& text) {
    prepare(text);
    return quendrel::ask_yes_no(BoxParent(), text);
}

BoxAnswer CommandLineBoxes::ask_yes_no_cancel(const std::string& text) {
    prepare(text);
    return quendrel::ask_yes_no_cancel(BoxParent(), text);
}

}  // namespace quendrel
