#include "win/settings_window_host.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "platform/program_icon.h"
#include "win/window_accessibility.h"

namespace quendrel {
namespace {

const char* const main_qml = "qrc:/Quendrel/Main.qml";

std::string errors_text(const QList<QQmlError>& errors) {
    QStringList lines;
    for (const QQmlError& error : errors) lines.append(error.toString());
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The window draws flat shapes, text and icons and no shader effect: the software scene graph draws
// it alike without loading a GPU driver, whose memory would stay with the tray instance for the whole
// session after the window closed. A backend the user chose keeps precedence.
void choose_scene_graph() {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

}  // namespace

SettingsWindowHost::SettingsWindowHost()
    : window_(std::make_unique<SettingsWindow>()),
      theme_(std::make_unique<UiTheme>()),
      hover_hint_(std::make_unique<HoverHint>()),
      engine_(std::make_unique<WindowEngine>(*window_, *theme_, *hover_hint_)) {}

// The items go first, while the engine and the globals they read still exist.
SettingsWindowHost::~SettingsWindowHost() { delete root_; }

Result<std::unique_ptr<SettingsWindowHost>> settings_window_new() {
    using Failure = Result<std::unique_ptr<SettingsWindowHost>>;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return Failure::failure("the user interface has not been started");
    }
    if (load_icon_font().isEmpty()) return Failure::failure("the icon font could not be loaded");

    choose_scene_graph();
    install_window_accessibility();
    auto host = std::make_unique<SettingsWindowHost>();
    QQmlComponent component(host->engine_.get(), QUrl(QString::fromLatin1(main_qml)));
    QObject* created = component.create();
    if (created == nullptr) return Failure::failure(errors_text(component.errors()));
    host->root_ = qobject_cast<QQuickWindow*>(created);
    if (host->root_ == nullptr) {
        delete created;
        return Failure::failure("the settings window's root is not a window");
    }
    host->root_->setIcon(program_icon());
    host->root_->create();
    if (host->root_->handle() == nullptr) return Failure::failure("the native window could not be created");
    return host;
}

}  // namespace quendrel
