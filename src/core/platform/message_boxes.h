#pragma once
// Modal message boxes titled "Quendrel". Errors show the error icon, warnings and every question the
// warning icon. Closing a box counts as Cancel (Yes/No/Cancel), No (Yes/No) or OK.
// Without a QApplication no box can be shown: the text goes to stderr and the box counts as closed.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/ui_language.h"

class QWidget;
class QWindow;

namespace quendrel {

class LoadedDisplay;

enum class BoxLevel { Information, Warning, Error };
enum class BoxButtons { Ok, YesNo, YesNoCancel };
enum class BoxAnswer { Ok, Yes, No, Cancel };

// The window a box belongs to: a widget, a native window (such as the QML settings window), or none.
class BoxParent {
public:
    BoxParent() = default;
    BoxParent(std::nullptr_t) {}
    BoxParent(QWidget* widget) : widget_(widget) {}
    BoxParent(QWindow* window) : window_(window) {}

    QWidget* widget() const { return widget_; }
    QWindow* window() const { return window_; }
    bool none() const { return widget_ == nullptr && window_ == nullptr; }

private:
    QWidget* widget_ = nullptr;
    QWindow* window_ = nullptr;
};

// "information", "warning" or "error": how a box's level is named where its text is written down.
const char* box_level_name(BoxLevel level);
// The level as the user reads it where a box's text goes to stderr.
std::string box_level_text(UiLanguage language, BoxLevel level);

// The answer of a box that was closed instead of answered.
BoxAnswer closed_answer(BoxButtons buttons);

// A box where no toolkit runs: its text goes to stderr, its level in `language`, and it counts as closed.
BoxAnswer box_on_stderr(UiLanguage language, BoxLevel level, BoxButtons buttons, const std::string& text);

// What shows boxes: the entry point makes the real ones and hands them down; tests hand down
// scripted ones (scripted_message_boxes.h).
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual BoxAnswer show(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) = 0;
    // The display library these boxes show through, when they show on the display (so that the
    // toolkit must run there first); stand-ins answer without one.
    virtual LoadedDisplay* display() { return nullptr; }
};

BoxAnswer message_box(MessageBoxes& boxes, const BoxParent& parent, BoxLevel level, BoxButtons buttons,
                      const std::string& text);
void show_error(MessageBoxes& boxes, const BoxParent& parent, const std::string& text);
// No box for an empty list; otherwise one box with the texts separated by a blank line.
void show_warnings(MessageBoxes& boxes, const BoxParent& parent, const std::vector<std::string>& texts);
bool ask_yes_no(MessageBoxes& boxes, const BoxParent& parent, const std::string& text);  // true only for Yes
// Yes, No or Cancel.
BoxAnswer ask_yes_no_cancel(MessageBoxes& boxes, const BoxParent& parent, const std::string& text);

// What an operation leaves to report: nothing, warnings, or one error.
struct Warnings {
    std::vector<std::string> texts;
};
struct ErrorText {
    std::string text;
};
using Outcome = std::variant<std::monostate, Warnings, ErrorText>;

void show_result(MessageBoxes& boxes, const BoxParent& parent, const Outcome& outcome);

}  // namespace quendrel
