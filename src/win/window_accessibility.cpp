#include "win/window_accessibility.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

// Qt Quick 6.4 keeps its accessible item and window classes private; they are extended here, not
// rewritten, so everything else (names, roles, actions, text) stays exactly as Qt reports it.
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qaccessiblequickview_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquicktext_p.h>

namespace quendrel {
namespace {

bool shown(const QQuickItem* item) { return item->isVisible() && !qFuzzyIsNull(item->opacity()); }

bool accessible(QQuickItem* item) { return QQuickItemPrivate::get(item)->isAccessible; }

bool is_dialog(QQuickItem* item) {
    const QAccessibleInterface* exposed = QAccessible::queryAccessibleInterface(item);
    return exposed != nullptr && exposed->role() == QAccessible::Dialog;
}

// The accessible items right under `item`: its accessible children, and in their place the
// accessible items under those that are not. Hidden items and all they hold are left out.
void collect_shown(QQuickItem* item, QList<QQuickItem*>& found) {
    for (QQuickItem* child : item->childItems()) {
        if (!shown(child)) continue;
        if (accessible(child)) {
            found.append(child);
        } else {
            collect_shown(child, found);
        }
    }
}

// While a dialog is open it is all there is: the topmost one, when one stands above another.
QList<QQuickItem*> reachable_children(QQuickItem* item) {
    QList<QQuickItem*> found;
    collect_shown(item, found);
    for (qsizetype i = found.size() - 1; i >= 0; --i) {
        if (is_dialog(found[i])) return {found[i]};
    }
    return found;
}

QAccessibleInterface* child_of(const QList<QQuickItem*>& children, int index) {
    if (index < 0 || index >= children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(children[index]);
}

int index_in(const QList<QQuickItem*>& children, const QAccessibleInterface* child) {
    return child != nullptr ? static_cast<int>(children.indexOf(qobject_cast<QQuickItem*>(child->object()))) : -1;
}

// The deepest reachable element at a point on the screen, the topmost first.
QAccessibleInterface* child_at(const QList<QQuickItem*>& children, int x, int y) {
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        QAccessibleInterface* child = QAccessible::queryAccessibleInterface(children[i]);
        if (child == nullptr) continue;
        if (QAccessibleInterface* inner = child->childAt(x, y)) return inner;
        if (child->rect().contains(x, y)) return child;
    }
    return nullptr;
}

// Whether pressing `item` through assistive technology does something: a Qt Quick Controls button
// answers it itself (once assistive technology is active), our own controls where their
// Accessible.onPressAction handles it.
bool answers_press(QQuickItem* item) {
    if (item->inherits("QQuickAbstractButton")) return true;
    QStringList handled;
    if (const auto* attached = QQuickAccessibleAttached::attachedProperties(item)) attached->availableActions(&handled);
    return handled.contains(QAccessibleActionInterface::pressAction());
}

class ItemAccessible : public QAccessibleQuickItem {
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    // Qt offers a press on every button; a button that only the pointer works offers none.
    QStringList actionNames() const override {
        QStringList names = QAccessibleQuickItem::actionNames();
        if (!answers_press(item())) names.removeAll(QAccessibleActionInterface::pressAction());
        return names;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (!item()->isEnabled()) state.disabled = true;
        if (role() == QAccessible::Dialog) state.modal = true;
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
};

class WindowAccessible : public QAccessibleQuickWindow {
public:
    using QAccessibleQuickWindow::QAccessibleQuickWindow;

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
    if (qobject_cast<QQuickText*>(item) != nullptr) return new QAccessibleQuickItem(item);
    return new ItemAccessible(item);
}

}  // namespace

void install_window_accessibility() { QAccessible::installFactory(&window_element); }

}  // namespace quendrel
