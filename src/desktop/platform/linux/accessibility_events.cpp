#include "platform/accessibility_events.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include "platform/linux/atspi_bridge.h"
#include "platform/linux/qt_names.h"

namespace quendrel {
namespace {

// An accessible element on the AT-SPI bus: the connection that serves it and its object path.
struct ElementReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ElementReference& reference) {
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ElementReference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

}  // namespace
}  // namespace quendrel

Q_DECLARE_METATYPE(quendrel::ElementReference)

namespace quendrel {
namespace {

// Qt 6.4's AT-SPI bridge passes a change of the selected state on to no one.
QString path_of(QAccessibleInterface& element) {
    return QString::fromLatin1(atspi_bridge::elements_path) + QLatin1Char('/') +
           QString::number(QAccessible::uniqueId(&element));
}

QVariant reference(const QDBusConnection& bridge, const QString& path) {
    qDBusRegisterMetaType<ElementReference>();
    return QVariant::fromValue(ElementReference{bridge.baseService(), QDBusObjectPath(path)});
}

}  // namespace

void announce_selection(QAccessibleInterface& element, bool selected) {
    // Sent from the bridge's connection, found by its names, only where those are relied on; Qt Quick
    // sends its own event for the change all the same, which another bridge may pass on.
    if (!relies_on_qt_names() || !QAccessible::isActive()) return;
    QDBusConnection bridge(QString::fromLatin1(atspi_bridge::connection));
    if (!bridge.isConnected()) return;
    const QString path = path_of(element);
    QDBusMessage event =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    // What the bridge sends for a state it does pass on: the state, its new value, an unused number,
    // the element, and the application the element belongs to.
    event << QStringLiteral("selected") << (selected ? 1 : 0) << 0
          << QVariant::fromValue(QDBusVariant(reference(bridge, path)))
          << reference(bridge, QString::fromLatin1(atspi_bridge::elements_path) + QStringLiteral("/root"));
    bridge.send(event);
}

}  // namespace quendrel
