/*
 * Puts an object in front of Qt's AT-SPI bridge, on the bridge's own connection and path, so that
 * a GetState question about a check box, radio button, list, scroll bar or slider is answered with
 * the bridge's states plus the ones it leaves out. Every other message goes on to the bridge
 * unchanged. AccessibilityStates installs an activation observer, and each time assistive
 * technology turns active, a zero-delay timer runs the swap. The swap unregisters the bridge's
 * tree and registers the completing object for the path and its sub-paths. The completing object
 * is a QObject child of the bridge, so it goes when the bridge goes.
 */
#include "platform/accessibility_states.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include "platform/linux/atspi_bridge.h"
#include "platform/linux/qt_names.h"

namespace quendrel {
namespace {

// AT-SPI's numbers of the states (AtspiStateType).
enum SpiState : unsigned {
    // Each value is a bit position in a 64-bit state mask, so positions above 31 (read_only is 43)
    // land in the upper half.
    spi_active = 1, spi_busy = 3, spi_checked = 4, spi_collapsed = 5, spi_editable = 7, spi_enabled = 8,
    spi_expandable = 9, spi_expanded = 10, spi_focusable = 11, spi_focused = 12, spi_horizontal = 14, spi_modal = 16,
    spi_multi_line = 17, spi_multiselectable = 18, spi_pressed = 20, spi_resizable = 21, spi_selectable = 22,
    spi_selected = 23, spi_sensitive = 24, spi_showing = 25, spi_transient = 28, spi_vertical = 29, spi_visible = 30,
    spi_manages_descendants = 31, spi_indeterminate = 32, spi_animated = 35, spi_is_default = 39, spi_visited = 40,
    spi_checkable = 41, spi_read_only = 43
};

// The states the bridge reports for an element, by the same rules.
quint64 bridge_states(QAccessibleInterface& element) {
    const QAccessible::State state = element.state();
    quint64 bits = 0;
    // A true condition sets bit n as 1 << n; for example, spi_enabled (8) adds 0x100.
    const auto set = [&bits](bool holds, SpiState bit) {
        if (holds) bits |= quint64(1) << bit;
    };
    set(state.active, spi_active);
    set(state.editable, spi_editable);
    set(!state.disabled, spi_enabled);
    set(!state.disabled, spi_sensitive);
    set(state.selected, spi_selected);
    set(state.focused, spi_focused);
    set(state.pressed, spi_pressed);
    set(state.checked, spi_checked);
    set(state.checkStateMixed, spi_indeterminate);
    set(state.readOnly, spi_read_only);
    set(state.defaultButton, spi_is_default);
    set(state.expandable, spi_expandable);
    set(state.expanded, spi_expanded);
    set(state.collapsed, spi_collapsed);
    set(state.busy, spi_busy);
    set(state.marqueed || state.animated, spi_animated);
    set(!state.invisible && !state.offscreen, spi_showing);
    set(!state.invisible && !state.offscreen, spi_visible);
    set(state.sizeable, spi_resizable);
    set(state.focusable, spi_focusable);
    set(state.selectable || state.extSelectable, spi_selectable);
    set(state.traversed, spi_visited);
    set(state.multiSelectable, spi_multiselectable);
    set(state.modal, spi_modal);
    set(state.multiLine, spi_multi_line);
    set(element.tableInterface() != nullptr, spi_manages_descendants);
    set(element.role() == QAccessible::ListItem || element.role() == QAccessible::TreeItem, spi_transient);
    return bits;
}

// What the bridge leaves out for an element; nothing for most.
quint64 missing_states(QAccessibleInterface& element) {
    // Returns a mask of only the bits to add. A check box returns 1 << 41 (checkable); every role
    // not checked below gives 0.
    const QAccessible::Role role = element.role();
    if (role == QAccessible::CheckBox || role == QAccessible::RadioButton) return quint64(1) << spi_checkable;
    if (role == QAccessible::List || role == QAccessible::ScrollBar || role == QAccessible::Slider) {
        const QVariant orientation = element.object() != nullptr ? element.object()->property("orientation") : QVariant();
        // A missing or invalid orientation property counts as vertical.
        const bool horizontal = orientation.isValid() && orientation.toInt() == Qt::Horizontal;
        return quint64(1) << (horizontal ? spi_horizontal : spi_vertical);
    }
    return 0;
}

// A path of the form elements_path + "/42" gives the element with id 42. Anything else, such as
// ".../root" or another prefix, gives nullptr, and the bridge answers alone.
QAccessibleInterface* element_at(const QString& path) {
    const QString prefix = QString::fromLatin1(atspi_bridge::elements_path) + QLatin1Char('/');
    if (!path.startsWith(prefix)) return nullptr;
    bool number = false;
    const auto id = static_cast<QAccessible::Id>(path.mid(prefix.size()).toUInt(&number));
    return number ? QAccessible::accessibleInterface(id) : nullptr;
}

// Stands at the bridge's path and passes every call to the bridge, but answers the question for the
// states of an element the bridge leaves some out for.
class CompletingBridge : public QDBusVirtualObject {
public:
    // The bridge is the QObject parent. bridge_ turns null if the bridge is destroyed, and every
    // call then returns empty or false.
    explicit CompletingBridge(QDBusVirtualObject& bridge) : QDBusVirtualObject(&bridge), bridge_(&bridge) {}

    QString introspect(const QString& path) const override { return bridge_ ? bridge_->introspect(path) : QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (bridge_ == nullptr) return false;
        if (message.interface() == QLatin1String("org.a11y.atspi.Accessible") &&
            message.member() == QLatin1String("GetState")) {
            if (QAccessibleInterface* element = element_at(message.path()); element != nullptr && element->isValid()) {
                // The reply is built here only when something is missing; otherwise the bridge's
                // own reply stands.
                if (const quint64 missing = missing_states(*element)) {
                    // bridge_states mirrors the bridge's rules, so the answer matches what the
                    // bridge would send, plus the missing bits.
                    const quint64 states = bridge_states(*element) | missing;
                    // The state set travels as two 32-bit words, low word first: bit 43
                    // (read_only) becomes bit 11 of the second word.
                    const QList<uint> halves{uint(states & 0xffffffffu), uint(states >> 32)};
                    return connection.send(message.createReply(QVariant::fromValue(halves)));
                }
            }
        }
        return bridge_->handleMessage(message, connection);
    }

private:
    QPointer<QDBusVirtualObject> bridge_;
};

// Puts the completing bridge in front of the bridge, once. A bridge not found where Qt 6.4 keeps it is
// said on stderr: the states are then the bridge's alone.
void stand_in_front_of_the_bridge() {
    QDBusConnection connection(QString::fromLatin1(atspi_bridge::connection));
    const QString path = QString::fromLatin1(atspi_bridge::elements_path);
    auto* bridge =
        connection.isConnected() ? qobject_cast<QDBusVirtualObject*>(connection.objectRegisteredAt(path)) : nullptr;
    if (bridge == nullptr) {
        qWarning("Quendrel: Qt's AT-SPI bridge is not on the connection \"%s\" at %s; orientation and checkable "
                 "states are left out",
                 atspi_bridge::connection, atspi_bridge::elements_path);
        return;
    }
    // Already in front: wrapping twice would chain two completing objects, so repeated activations
    // change nothing.
    if (dynamic_cast<CompletingBridge*>(bridge) != nullptr) return;
    auto* completing = new CompletingBridge(*bridge);
    // The bridge's tree is taken off the path first, so the completing object can be registered
    // there.
    connection.unregisterObject(path, QDBusConnection::UnregisterTree);
    if (!connection.registerVirtualObject(path, completing, QDBusConnection::SubPath)) {
        delete completing;
        // If the registration fails, the bridge is put back, so the path never stays without an
        // answer.
        connection.registerVirtualObject(path, bridge, QDBusConnection::SubPath);
    }
}

}  // namespace

// The bridge registers itself right after it has said that assistive technology is active.
class AccessibilityStates::Watch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        // The zero delay runs the swap after the current event is handled, once the bridge has
        // registered itself.
        if (active) QTimer::singleShot(0, &stand_in_front_of_the_bridge);
    }
};

AccessibilityStates::AccessibilityStates() : watch_(std::make_unique<Watch>()) {
    // Where the bridge's names are not relied on, the bridge answers alone.
    if (!relies_on_qt_names()) return;
    QAccessible::installActivationObserver(watch_.get());
    // Activation that happened before the observer was installed gives no notification, so the
    // swap is scheduled here directly.
    if (QAccessible::isActive()) QTimer::singleShot(0, &stand_in_front_of_the_bridge);
}

// The observer is removed before watch_ is destroyed, so QAccessible never calls a deleted Watch.
AccessibilityStates::~AccessibilityStates() { QAccessible::removeActivationObserver(watch_.get()); }

}  // namespace quendrel
