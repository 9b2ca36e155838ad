#pragma once
// Finds the controls of the running program's window by their accessible role and name, over an
// accessibility bus of the test's own, and clicks them where they are shown, as a user would.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <optional>

#include "desktop.h"

namespace quendrel::testing {

struct Control {
    QRect box;  // on the screen
    bool checked = false;
    bool focused = false;  // holds the keyboard focus
};

class AccessibleDesktop {
public:
    // Starts a private session bus with the accessibility bus on it and has the session's program
    // report its window there. ready() once the accessibility bus answers.
    AccessibleDesktop(const Desktop& desktop, UserSession& user);
    ~AccessibleDesktop();
    AccessibleDesktop(const AccessibleDesktop&) = delete;
    AccessibleDesktop& operator=(const AccessibleDesktop&) = delete;

    bool ready() const { return !bus_address_.isEmpty(); }
    // The shown control with that role ("push button", "check box", "label", "text", ...) and
    // name, if there is one now.
    std::optional<Control> find(const QString& role, const QString& name) const;
    // Waits until it is shown.
    std::optional<Control> wait_for(const QString& role, const QString& name) const;
    // Moves the pointer to the control's centre and clicks it.
    bool click(const Control& control) const;

private:
    QProcessEnvironment bus_environment() const;
    bool accessibility_bus_answers() const;

    const Desktop& desktop_;
    const UserSession& user_;
    QProcess bus_;
    QProcess launcher_;
    QString bus_address_;
};

}  // namespace quendrel::testing
