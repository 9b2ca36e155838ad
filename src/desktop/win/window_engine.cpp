#include "win/window_engine.h"

// The generated registration of the QML module's types; taking its address keeps it in the program.
void qml_register_types_Quendrel();

namespace quendrel {
namespace {

// The engine must not delete an object it was handed: the window host owns it.
template <class T>
T* kept_in_cpp(T* object) {
    if (object != nullptr) QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

}  // namespace

WindowEngine::WindowEngine(SettingsWindow& window, UiTheme& theme, HoverHint& hover_hint)
    : window_(window), theme_(theme), hover_hint_(hover_hint) {
    volatile auto registration = &qml_register_types_Quendrel;
    (void)registration;
    addImportPath(QStringLiteral("qrc:/"));
}

SettingsWindow* SettingsWindowSingleton::create(QQmlEngine* engine, QJSEngine*) {
    WindowEngine* window_engine = WindowEngine::of(engine);
    return kept_in_cpp(window_engine != nullptr ? &window_engine->window() : nullptr);
}

UiTheme* ThemeSingleton::create(QQmlEngine* engine, QJSEngine*) {
    WindowEngine* window_engine = WindowEngine::of(engine);
    return kept_in_cpp(window_engine != nullptr ? &window_engine->theme() : nullptr);
}

HoverHint* HoverHintSingleton::create(QQmlEngine* engine, QJSEngine*) {
    WindowEngine* window_engine = WindowEngine::of(engine);
    return kept_in_cpp(window_engine != nullptr ? &window_engine->hover_hint() : nullptr);
}

}  // namespace quendrel
