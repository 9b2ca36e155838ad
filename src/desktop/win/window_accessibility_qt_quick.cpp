// The window's accessible classes as extensions of Qt Quick's own, built only for the Qt they were
// written and tested against (the CMakeLists.txt beside it keeps to it; this file checks once more).
#include "win/window_accessibility.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtGlobal>

#if QT_VERSION < QT_VERSION_CHECK(6, 4, 0) || QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#error "Qt Quick's private accessible classes are extended only on Qt 6.4: build the public interface instead"
#endif

// Qt Quick 6.4 keeps its accessible item and window classes private; they are extended here, not
// rewritten, so everything else (names, roles, actions, text) stays exactly as Qt reports it.
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qaccessiblequickview_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquicktext_p.h>

#include "win/window_accessibility_reach.h"

namespace quendrel {
namespace window_accessibility {

bool accessible(const QQuickItem* item) { return QQuickItemPrivate::get(item)->isAccessible; }

QObject* accessible_attached(const QQuickItem* item) { return QQuickAccessibleAttached::attachedProperties(item); }

namespace {

QStringList handled_actions(QQuickItem* item) {
    QStringList handled;
    if (const auto* attached = QQuickAccessibleAttached::attachedProperties(item)) attached->availableActions(&handled);
    return handled;
}

// Whether pressing `item` through assistive technology does something: a Qt Quick Controls button
// answers it itself (once assistive technology is active), our own controls where their
// Accessible.onPressAction handles it.
bool answers_press(QQuickItem* item) {
    return item->inherits("QQuickAbstractButton") || handled_actions(item).contains(QAccessibleActionInterface::pressAction());
}

class ItemAccessible : public QAccessibleQuickItem, public QAccessibleEditableTextInterface {
public:
    explicit ItemAccessible(QQuickItem* item) : QAccessibleQuickItem(item) { follow_selection(*item); }

    // Qt offers a press on every button, twice where the button handles it, and setting the focus
    // wherever the element says it can take it.
    QStringList actionNames() const override {
        return offered_actions(item(), role(), answers_press(item()), handled_actions(item()));
    }

    void doAction(const QString& name) override {
        if (takes_input(item())) QAccessibleQuickItem::doAction(name);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleQuickItem::state();
        correct_state(item(), role(), state);
        return state;
    }

    int childCount() const override { return static_cast<int>(reachable_children(item()).size()); }
    QAccessibleInterface* child(int index) const override { return child_of(reachable_children(item()), index); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return index_in(reachable_children(item()), child);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (item()->clip() && !rect().contains(x, y)) return nullptr;
        return child_at(reachable_children(item()), x, y);
    }

    // A text field is edited as typing would: its text changes and the field says so.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        replace_text(item(), role(), characterCount(), start, end, text);
    }

protected:
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::EditableTextInterface && editable(item(), role())) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleQuickItem::interface_cast(type);
    }
};

// A text keeps Qt's interface, whose children are its links; it takes no focus and offers no action.
class TextAccessible : public QAccessibleQuickItem {
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    QStringList actionNames() const override { return offered_actions(item(), role(), false, handled_actions(item())); }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleQuickItem::state();
        correct_state(item(), role(), state);
        return state;
    }
};

class WindowAccessible : public QAccessibleQuickWindow {
public:
    using QAccessibleQuickWindow::QAccessibleQuickWindow;

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleQuickWindow::state();
        if (blocked(object())) state.disabled = true;
        return state;
    }

    int childCount() const override { return static_cast<int>(roots().size()); }
    QAccessibleInterface* child(int index) const override { return child_of(roots(), index); }
    int indexOfChild(const QAccessibleInterface* child) const override { return index_in(roots(), child); }
    QAccessibleInterface* childAt(int x, int y) const override { return child_at(roots(), x, y); }

private:
    QList<QQuickItem*> roots() const {
        QQuickItem* content = static_cast<QQuickWindow*>(object())->contentItem();
        return content != nullptr ? reachable_children(content) : QList<QQuickItem*>();
    }
};

// Asked with the most derived class name first, so it answers before Qt Quick's own factory, which
// waits for the name "QQuickItem". Texts keep Qt's interface: they hold no items, only their links.
QAccessibleInterface* window_element(const QString&, QObject* object) {
    if (auto* window = qobject_cast<QQuickWindow*>(object)) return new WindowAccessible(window);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (item == nullptr || !accessible(item)) return nullptr;
    if (qobject_cast<QQuickText*>(item) != nullptr) return new TextAccessible(item);
    return new ItemAccessible(item);
}

}  // namespace
}  // namespace window_accessibility

void install_window_accessibility() { QAccessible::installFactory(&window_accessibility::window_element); }

WindowAccessibility built_window_accessibility() { return WindowAccessibility::extends_qt_quick; }

}  // namespace quendrel
