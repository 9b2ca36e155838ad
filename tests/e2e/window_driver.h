#pragma once
// Drives the running program's settings window as a user would: finds its controls by their
// accessible role and name over an accessibility bus of the test's own, clicks them where they
// are shown and types on the keyboard. Message boxes are real and answered by clicking them.

#include <QProcess>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

#include "desktop.h"

namespace quendrel::testing {

struct Control {
    QRect box;  // on the screen
    bool checked = false;
    bool focused = false;  // holds the keyboard focus
};

class WindowDriver {
public:
    WindowDriver(const Desktop& desktop, const UserSession& user);
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    // Whether the private session bus runs.
    bool ready() const { return !bus_address_.isEmpty(); }
    // Starts the tray instance with accessibility on; again once it has ended.
    QProcess& start_program();
    // The n-th shown control with that role ("push button", "label", "page tab", "check box", ...)
    // and name, if there is one now.
    std::optional<Control> find(const QString& role, const QString& name, int n = 0) const;
    // The same, waiting until there is one.
    std::optional<Control> wait_for(const QString& role, const QString& name, int n = 0) const;
    // Waits for the control and clicks its centre.
    bool click(const QString& role, const QString& name, int n = 0) const;
    bool click(const Control& control) const;
    bool type(const QString& text) const;
    bool key(const QString& keys) const;
    // Closes the top-level window with that exact title as its close button in a window manager's
    // frame would; true once it is gone.
    bool close_window(const QString& title) const;
    // The program's accessibility tree as an assistive technology reads it: one line per shown
    // element, "<depth> <role>|<name>|<states>" (accessible_tree.py); with `details` more states and
    // "|<actions>" after them. Nothing while it cannot be read.
    std::optional<QStringList> accessible_tree(bool details = false) const;
    // Performs the named accessible action ("Press", "Toggle", ...) of the first shown control with that
    // role and name, as a screen reader does; true once the program took the call.
    bool act(const QString& role, const QString& name, const QString& action) const;
    // Replaces the text of that control through its EditableText interface, as a screen reader does.
    bool set_text(const QString& role, const QString& name, const QString& text) const;
    // Runs a helper script against the test's accessibility bus and leaves it running (act_on_control.py
    // --hold, selection_events.py); its output and input are the test's.
    std::unique_ptr<QProcess> start_bus_script(const char* script, const QStringList& arguments) const;
    // Waits until a top-level window with that exact title shows.
    bool wait_for_window(const QString& title) const;
    // Answers the file dialog with that title as a user does: types the path into it, types it again
    // while the field shows something else, and presses Return until it closes (the first Return may
    // only close the name completer's list).
    bool answer_file_dialog(const QString& title, const QString& path) const;

private:
    bool bus_call(const QStringList& arguments) const;
    QProcessEnvironment bus_environment() const;
    // The text of the field that has the keyboard focus, if one has it.
    std::optional<QString> focused_text() const;
    bool type_into_focused_field(const QString& text) const;
    // A helper script run with the test's accessibility bus; its output, or nothing when it failed.
    std::optional<QString> run_bus_script(const char* script, const QStringList& arguments) const;
    std::optional<QString> shown_window(const QString& title) const;

    const Desktop& desktop_;
    const UserSession& user_;
    QProcess bus_;
    QString bus_address_;
    QProcess program_;
};

}  // namespace quendrel::testing
