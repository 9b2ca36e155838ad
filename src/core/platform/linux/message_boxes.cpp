/*
 * Sends every box through MessageBoxes::show by way of message_box, with helpers that fix the
 * level and buttons for errors, warnings and questions; box_on_stderr instead prints the box as
 * one stderr line and answers as a closed box would.
 */
#include "platform/message_boxes.h"

#include "base/output_line.h"

namespace quendrel {

const char* box_level_name(BoxLevel level) {
    switch (level) {
        case BoxLevel::Information: return "information";
        case BoxLevel::Warning: return "warning";
        case BoxLevel::Error: return "error";
    }
    // Reached only by a level that none of the cases names.
    return "";
}

std::string box_level_text(UiLanguage language, BoxLevel level) {
    switch (level) {
        case BoxLevel::Information: return bilingual(language, "Hinweis", "information");
        case BoxLevel::Warning: return bilingual(language, "Warnung", "warning");
        case BoxLevel::Error: return bilingual(language, "Fehler", "error");
    }
    return "";
}

// The least committal answer each button set allows: Ok for a lone button, No for yes/no, Cancel
// where it is offered; box_on_stderr returns it because nobody chose.
BoxAnswer closed_answer(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::Ok: return BoxAnswer::Ok;
        case BoxButtons::YesNo: return BoxAnswer::No;
        case BoxButtons::YesNoCancel: return BoxAnswer::Cancel;
    }
    return BoxAnswer::Cancel;
}

BoxAnswer box_on_stderr(UiLanguage language, BoxLevel level, BoxButtons buttons, const std::string& text) {
    write_line(stderr, "Quendrel (" + box_level_text(language, level) + "): " + text);
    return closed_answer(buttons);
}

BoxAnswer message_box(MessageBoxes& boxes, const BoxParent& parent, BoxLevel level, BoxButtons buttons,
                      const std::string& text) {
    return boxes.show(parent, level, buttons, text);
}

void show_error(MessageBoxes& boxes, const BoxParent& parent, const std::string& text) {
    message_box(boxes, parent, BoxLevel::Error, BoxButtons::Ok, text);
}

void show_warnings(MessageBoxes& boxes, const BoxParent& parent, const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    std::string joined = texts.front();
    // Puts a blank line between texts and none before the first, so {"a","b"} gives "a\n\nb".
    for (std::size_t i = 1; i < texts.size(); ++i) joined += "\n\n" + texts[i];
    message_box(boxes, parent, BoxLevel::Warning, BoxButtons::Ok, joined);
}

bool ask_yes_no(MessageBoxes& boxes, const BoxParent& parent, const std::string& text) {
    // Only an explicit Yes counts: No, or a closed box answering No, gives false.
    return message_box(boxes, parent, BoxLevel::Warning, BoxButtons::YesNo, text) == BoxAnswer::Yes;
}

BoxAnswer ask_yes_no_cancel(MessageBoxes& boxes, const BoxParent& parent, const std::string& text) {
    return message_box(boxes, parent, BoxLevel::Warning, BoxButtons::YesNoCancel, text);
}

void show_result(MessageBoxes& boxes, const BoxParent& parent, const Outcome& outcome) {
    // An outcome holding neither Warnings nor ErrorText shows nothing; since a variant holds one
    // alternative, at most one box appears.
    if (const auto* warnings = std::get_if<Warnings>(&outcome)) show_warnings(boxes, parent, warnings->texts);
    if (const auto* error = std::get_if<ErrorText>(&outcome)) show_error(boxes, parent, error->text);
}

}  // namespace quendrel
