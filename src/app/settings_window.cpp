#include "app/settings_window.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/program_icon.h"

namespace quendrel {
namespace {

// Until the full settings window exists, a plain window shows the status line.
QWidget* make_window() {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("Quendrel");
    window->setWindowIcon(program_icon());
    window->setMinimumSize(480, 160);
    auto* layout = new QVBoxLayout(window);
    auto* status = new QLabel(window);
    status->setObjectName("status");
    status->setWordWrap(true);
    layout->addWidget(status);
    return window;
}

void bring_to_front(QWidget& window) {
    if (window.isMinimized()) window.showNormal();
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

void show_settings_window() {
    AppStateBorrow app;
    if (!app) return;
    if (!app->settings_window) {
        app->settings_window = make_window();
        refresh_window(*app);
        refresh_dialogs(*app);
    }
    QWidget* window = app->settings_window;
    app.release();
    bring_to_front(*window);
}

void refresh_window(AppState& app) {
    if (!app.settings_window) return;
    if (auto* status = app.settings_window->findChild<QLabel*>("status")) {
        status->setText(QString::fromStdString(app.status.text));
        status->setStyleSheet(app.status.ok ? "color: #0f7b0f" : "color: #c42b1c");
    }
}

void refresh_dialogs(AppState&) {}

void set_error_status(AppState& app, const std::string& text) {
    app.status = AppStatus::failure(text);
    refresh_window(app);
}

void show_about_dialog() {
    AppStateBorrow app;
    if (!app) return;
    app->about_open = true;
    refresh_dialogs(*app);
}

BoxParent settings_window_parent(const AppState& app) { return BoxParent(app.settings_window.data()); }

}  // namespace quendrel
