/*
 * Shows a command-line run's messages and questions as boxes, echoing each text to stderr before a
 * real box appears. prepare runs before every box and starts the toolkit only then, once per
 * process. can_ask counts replaced boxes, an environment answer or a real box as a way to reach
 * the user.
 */
#include "app/command_line_boxes.h"

#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace quendrel {
namespace {

// Either variable set to a non-empty value counts; an empty one counts as absent.
bool has_display() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Scripts and tests answer boxes through the environment; then no toolkit is needed.
bool boxes_answered_by_environment() { return std::getenv("QUENDREL_BOX_ANSWER") != nullptr; }

void start_toolkit_once() {
    // Static because the application keeps argc and argv for its whole lifetime; an application
    // already started elsewhere is reused.
    static int argc = 1;
    static char name[] = "quendrel";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> application;
    if (!QCoreApplication::instance()) application = std::make_unique<QApplication>(argc, argv);
}

}  // namespace

bool CommandLineBoxes::can_ask() const {
    // Replaced boxes count whatever the headless flag or the display say.
    const bool boxes_replaced = &message_boxes() != &system_message_boxes();
    return boxes_replaced || boxes_answered_by_environment() || shows_real_boxes();
}

bool CommandLineBoxes::shows_real_boxes() const { return !headless_ && has_display() && !boxes_answered_by_environment(); }

// Without a real box the text goes to stderr anyway; with one it goes there too.
void CommandLineBoxes::prepare(const std::string& text) {
    if (!shows_real_boxes()) return;
    std::cerr << text << std::endl;
    start_toolkit_once();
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
    // Blank lines separate the texts on stderr; the first text gets no separator.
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
