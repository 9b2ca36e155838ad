// Runs the user-interface tests on the offscreen platform with the software renderer. Every
// warning Qt or the QML engine reports while a test runs fails that test.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

void fail_on_warning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    ADD_FAILURE() << "Qt reported: " << message.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    QTemporaryDir runtime_dir;
    qputenv("XDG_RUNTIME_DIR", runtime_dir.path().toLocal8Bit());
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(fail_on_warning);
    return RUN_ALL_TESTS();
}
