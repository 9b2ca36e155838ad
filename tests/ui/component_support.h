#pragma once
// Builds one shared component on its own, in an open window's QML engine, so that it reads the
// same colours and hover hint as the window.

#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

#include "ui/window_test_support.h"

namespace quendrel::test {

// `body` is QML for one item, for example "Badge { kind: 2; text: \"x\" }". The item is placed in
// the window's content at (0, 0) and destroyed with the returned pointer.
inline std::unique_ptr<QQuickItem> make_component(WindowUnderTest& ui, const QString& body) {
    QQmlEngine* engine = qmlEngine(ui.quick_window());
    QQmlComponent component(engine);
    component.setData(("import QtQuick\nimport QtQuick.Layouts\nimport Quendrel\n" + body).toUtf8(),
                      QUrl("qrc:/test/Component.qml"));
    auto* item = qobject_cast<QQuickItem*>(component.create(engine->rootContext()));
    if (item == nullptr) {
        ADD_FAILURE() << component.errorString().toStdString();
        return nullptr;
    }
    item->setParentItem(ui.quick_window()->contentItem());
    item->setZ(100);
    ui.settle();
    return std::unique_ptr<QQuickItem>(item);
}

}  // namespace quendrel::test
