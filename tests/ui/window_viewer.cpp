// Opens the settings window on a fixture and saves a screenshot, to look at the window in either
// scheme and language:
//   window_viewer --fixture welcome [--dark] [--english] [--size 1040x700] [--hover objectName] --out a.png
// --gallery lays every shared component over the window instead, --mapping the file-mapping table
// and activation bar on the fixture's properties; --click objectName clicks an item (for example the
// gallery's more-menu button, to show its popup).
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <cstdio>
#include <string>

#include "ui/window_fixtures.h"
#include "win/settings_window_host.h"

namespace {

// Same breadth-first walk as the tests' find, but hidden items count. A miss is reported on
// stderr, and the first match in breadth order wins.
QQuickItem* find_item(QQuickWindow* window, const std::string& name) {
    QList<QQuickItem*> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem* next = pending.takeFirst();
        if (next->objectName() == QString::fromStdString(name)) return next;
        pending.append(next->childItems());
    }
    std::fprintf(stderr, "no item named %s\n", name.c_str());
    return nullptr;
}

// Rounds to a whole scene point, which is what the QTest mouse functions take.
QPoint centre_of(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

}  // namespace

int main(int argc, char** argv) {
    // Both variables are set before QGuiApplication is constructed, because the platform and
    // backend are chosen then. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);

    std::string fixture = "welcome", out = "window.png", hover, click;
    bool dark = false, english = false;
    const char* gallery = nullptr;
    int width = 1040, height = 700;
    // An option that needs a value only takes one when another argument follows; otherwise it
    // falls through to "unknown argument". --gallery and --mapping share one variable, so
    // whichever comes later wins.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--dark") dark = true;
        else if (arg == "--english") english = true;
        else if (arg == "--gallery") gallery = QUENDREL_GALLERY_QML;
        else if (arg == "--mapping") gallery = QUENDREL_MAPPING_GALLERY_QML;
        else if (arg == "--click" && has_value) click = argv[++i];
        else if (arg == "--fixture" && has_value) fixture = argv[++i];
        else if (arg == "--out" && has_value) out = argv[++i];
        else if (arg == "--hover" && has_value) hover = argv[++i];
        else if (arg == "--size" && has_value && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2) continue;
        else {
            std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
            return 2;
        }
    }

    // Exit code 1 means setup or output failed; 2 means a bad argument, fixture or item name.
    auto created = quendrel::settings_window_new();
    if (!created) {
        std::fprintf(stderr, "%s\n", created.error().c_str());
        return 1;
    }
    quendrel::SettingsWindowHost& host = *created.value();
    // The scheme is forced before the fixture is filled and the window is shown, so the first
    // frame already uses it.
    host.theme().force_scheme(dark);
    if (!quendrel::test::fill_fixture(host.window(), fixture, english)) {
        std::fprintf(stderr, "unknown fixture: %s\n", fixture.c_str());
        return 2;
    }
    QQuickWindow* window = host.handle();
    window->resize(width, height);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) return 1;
    // The QML is read from the built-in path and compiled in the window's own engine. The qrc URL
    // serves as the base for resolving relative references.
    if (gallery != nullptr) {
        QFile source(QString::fromUtf8(gallery));
        source.open(QIODevice::ReadOnly);
        QQmlComponent component(qmlEngine(window));
        component.setData(source.readAll(), QUrl("qrc:/gallery/Gallery.qml"));
        auto* item = qobject_cast<QQuickItem*>(component.create());
        if (item == nullptr) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return 1;
        }
        // z 10 stacks the gallery above the window's content, and matching the content item's size
        // makes it cover the window.
        item->setParentItem(window->contentItem());
        item->setZ(10);
        item->setSize(window->contentItem()->size());
    }
    // A short real-time wait lets loading and animations run before any input is sent.
    QTest::qWait(50);
    if (!click.empty()) {
        QQuickItem* item = find_item(window, click);
        if (item == nullptr) return 2;
        // The click comes before the hover, so a popup the click opens can then be hovered.
        QTest::mouseClick(window, Qt::LeftButton, {}, centre_of(item));
    }
    if (!hover.empty()) {
        QQuickItem* item = find_item(window, hover);
        if (item == nullptr) return 2;
        // A single move, not approached from a neighbouring point as in the tests' hover_at.
        QTest::mouseMove(window, centre_of(item));
    }
    QTest::qWait(50);
    // Renders the current frame. The file format follows the extension of --out, and a failed save
    // exits with 1.
    if (!window->grabWindow().save(QString::fromStdString(out))) return 1;
    return 0;
}
