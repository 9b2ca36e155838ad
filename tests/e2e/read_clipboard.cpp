// Prints, as UTF-8, what a program pasting on the display now gets: the clipboard ("clipboard", what
// Ctrl+V pastes) or the selection ("selection", what the middle mouse button pastes).
//   read_clipboard clipboard|selection

#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const QClipboard::Mode mode = std::strcmp(argv[1], "selection") == 0 ? QClipboard::Selection : QClipboard::Clipboard;
    const QByteArray text = QGuiApplication::clipboard()->text(mode).toUtf8();
    std::fwrite(text.data(), 1, static_cast<std::size_t>(text.size()), stdout);
    return 0;
}
