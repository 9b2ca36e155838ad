#pragma once
// The QML engine of one settings window. The window's objects reach its QML as the singletons
// SettingsWindow, Theme and HoverHint: each engine hands out its own window's objects, which stay
// owned by the C++ side.

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

#include "win/hover_hint.h"
#include "win/settings_window.h"
#include "win/ui_theme.h"

namespace quendrel {

class WindowEngine : public QQmlEngine {
    Q_OBJECT

public:
    WindowEngine(SettingsWindow& window, UiTheme& theme, HoverHint& hover_hint);

    // The engine's window objects, or null when `engine` is not a settings window's engine.
    static WindowEngine* of(QQmlEngine* engine) { return qobject_cast<WindowEngine*>(engine); }

    SettingsWindow& window() const { return window_; }
    UiTheme& theme() const { return theme_; }
    HoverHint& hover_hint() const { return hover_hint_; }

private:
    SettingsWindow& window_;
    UiTheme& theme_;
    HoverHint& hover_hint_;
};

// The QML names of the window's objects; each create() answers the engine that asks.
struct SettingsWindowSingleton {
    Q_GADGET
    QML_FOREIGN(quendrel::SettingsWindow)
    QML_NAMED_ELEMENT(SettingsWindow)
    QML_SINGLETON

public:
    static SettingsWindow* create(QQmlEngine* engine, QJSEngine*);
};

struct ThemeSingleton {
    Q_GADGET
    QML_FOREIGN(quendrel::UiTheme)
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

public:
    static UiTheme* create(QQmlEngine* engine, QJSEngine*);
};

struct HoverHintSingleton {
    Q_GADGET
    QML_FOREIGN(quendrel::HoverHint)
    QML_NAMED_ELEMENT(HoverHint)
    QML_SINGLETON

public:
    static HoverHint* create(QQmlEngine* engine, QJSEngine*);
};

}  // namespace quendrel
