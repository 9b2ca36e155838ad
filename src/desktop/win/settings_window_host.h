#pragma once
// One open settings window: its interface object, its per-window globals (colours, hover hint),
// the QML engine that built it and hands those to its QML, and the top-level window. Destroying the
// host closes the window; a new one can be built at any time after.

#include <QQuickWindow>
#include <memory>
#include <string>

#include "base/result.h"
#include "platform/accessibility_states.h"
#include "win/hover_hint.h"
#include "win/settings_window.h"
#include "win/ui_theme.h"
#include "win/window_engine.h"

namespace quendrel {

class SettingsWindowHost {
public:
    SettingsWindowHost();
    ~SettingsWindowHost();
    SettingsWindowHost(const SettingsWindowHost&) = delete;
    SettingsWindowHost& operator=(const SettingsWindowHost&) = delete;

    SettingsWindow& window() { return *window_; }
    UiTheme& theme() { return *theme_; }
    HoverHint& hover_hint() { return *hover_hint_; }
    // The toolkit window: native code parents boxes and pickers to it, shows, hides and raises it.
    QQuickWindow* handle() const { return root_; }

private:
    friend Result<std::unique_ptr<SettingsWindowHost>> settings_window_new();

    std::unique_ptr<SettingsWindow> window_;
    std::unique_ptr<UiTheme> theme_;
    std::unique_ptr<HoverHint> hover_hint_;
    std::unique_ptr<WindowEngine> engine_;
    // The window's lists and its check box tell assistive technology what the bridge leaves out.
    AccessibilityStates accessibility_states_;
    QQuickWindow* root_ = nullptr;
};

// Builds a complete settings window with every property at its default, hidden. Needs a running
// QGuiApplication; returns the error text when the QML cannot be loaded or the native window
// cannot be created.
Result<std::unique_ptr<SettingsWindowHost>> settings_window_new();

}  // namespace quendrel
