/*
 * Routes a command-line run's messages and questions to the MessageBoxes it was given. Each public
 * method first calls prepare, which checks once whether a display is reachable. When a real box
 * will show, prepare writes the text to stderr and starts the toolkit before the first such box.
 */
#include "app/command_line_boxes.h"

#include "base/output_line.h"

#include "platform/display.h"

namespace quendrel {

// A question can be asked when the boxes need no display at all, or when this run is not headless
// and a display is reachable.
bool CommandLineBoxes::can_ask() { return !boxes_.need_display() || shows_real_boxes(); }

bool CommandLineBoxes::shows_real_boxes() {
    if (headless_ || !boxes_.need_display()) return false;
    // The reachability check runs only on the first call, and its answer is kept for the rest of
    // the run.
    if (!display_reachable_) display_reachable_ = !display_unreachable_reason(core_.language()).has_value();
    return *display_reachable_;
}

// Without a real box the text goes to stderr anyway; with one it goes there too.
void CommandLineBoxes::prepare(const std::string& text) {
    if (!shows_real_boxes()) return;
    write_line(stderr, text);
    // The toolkit is created once, after the text is on stderr, and lives as long as this object.
    if (!toolkit_) toolkit_ = std::make_unique<Toolkit>(core_, "quendrel", core_.termination.notice());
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
    // For stderr the texts are joined with a blank line between them; the boxes get the list
    // itself.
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
