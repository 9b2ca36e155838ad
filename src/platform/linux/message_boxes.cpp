/*
 * Routes every message box through one MessageBoxes object: the one given to set_message_boxes,
 * else the platform's system_message_boxes. The helpers fix the level and buttons for common cases
 * and reduce answers to what callers need.
 */
#include "platform/message_boxes.h"

#include "base/language_flag.h"

namespace quendrel {
namespace {

// Not owned: whoever calls set_message_boxes keeps the object alive while it is set, and nullptr
// returns to the system boxes.
MessageBoxes* current_boxes = nullptr;

}  // namespace

const char* box_level_name(BoxLevel level) {
    switch (level) {
        case BoxLevel::Information: return "information";
        case BoxLevel::Warning: return "warning";
        case BoxLevel::Error: return "error";
    }
    return "";
}

std::string box_level_text(BoxLevel level) {
    switch (level) {
        case BoxLevel::Information: return bilingual("Hinweis", "information");
        case BoxLevel::Warning: return bilingual("Warnung", "warning");
        case BoxLevel::Error: return bilingual("Fehler", "error");
    }
    return "";
}

// A box closed without a choice counts as Ok for Ok alone, No for Yes/No and Cancel for
// Yes/No/Cancel.
BoxAnswer closed_answer(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::Ok: return BoxAnswer::Ok;
        case BoxButtons::YesNo: return BoxAnswer::No;
        case BoxButtons::YesNoCancel: return BoxAnswer::Cancel;
    }
    return BoxAnswer::Cancel;
}

MessageBoxes& message_boxes() { return current_boxes != nullptr ? *current_boxes : system_message_boxes(); }

void set_message_boxes(MessageBoxes* boxes) { current_boxes = boxes; }

BoxAnswer message_box(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) {
    return message_boxes().show(parent, level, buttons, text);
}

void show_error(const BoxParent& parent, const std::string& text) {
    message_box(parent, BoxLevel::Error, BoxButtons::Ok, text);
}

void show_warnings(const BoxParent& parent, const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    std::string joined = texts.front();
    // All warnings go into one box, separated by blank lines; an empty list shows nothing.
    for (std::size_t i = 1; i < texts.size(); ++i) joined += "\n\n" + texts[i];
    message_box(parent, BoxLevel::Warning, BoxButtons::Ok, joined);
}

bool ask_yes_no(const BoxParent& parent, const std::string& text) {
    // Anything but Yes, including a closed box, counts as no.
    return message_box(parent, BoxLevel::Warning, BoxButtons::YesNo, text) == BoxAnswer::Yes;
}

BoxAnswer ask_yes_no_cancel(const BoxParent& parent, const std::string& text) {
    return message_box(parent, BoxLevel::Warning, BoxButtons::YesNoCancel, text);
}

void show_result(const BoxParent& parent, const Outcome& outcome) {
    // The outcome holds one alternative, so at most one box shows; any other alternative shows
    // nothing.
    if (const auto* warnings = std::get_if<Warnings>(&outcome)) show_warnings(parent, warnings->texts);
    if (const auto* error = std::get_if<ErrorText>(&outcome)) show_error(parent, error->text);
}

}  // namespace quendrel
