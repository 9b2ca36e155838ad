#include "win/window_accessibility.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>

// Qt Quick 6.4 keeps its accessible item and window classes private; they are extended here, not
// rewritten, so everything else (names, roles, actions, text) stays exactly as Qt reports it.
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qaccessiblequickview_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquicktext_p.h>

#include "platform/accessibility_events.h"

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

// Whether a modal window of the process other than `window` (a message box, a file picker) is open:
// the window takes no input then, from the pointer and the keyboard as from anything else.
bool blocked(const QObject* window) {
    const QWindow* modal = QGuiApplication::modalWindow();
    return modal != nullptr && modal != window;
}

// Shown on the screen: the item, every item it lies in, and its window.
bool on_screen(const QQuickItem* item) {
    if (item->window() == nullptr || !item->window()->isVisible()) return false;
    for (const QQuickItem* at = item; at != nullptr; at = at->parentItem()) {
        if (!shown(at)) return false;
    }
    return true;
}

// Whether a dialog of the window is open and the item lies outside it, where the dialog's backdrop
// keeps the pointer away.
bool behind_dialog(const QQuickItem* item) {
    const QList<QQuickItem*> roots = reachable_children(item->window()->contentItem());
    return roots.size() == 1 && is_dialog(roots.front()) && roots.front() != item && !roots.front()->isAncestorOf(item);
}

// Whether the pointer or the keyboard could reach the item now: what they cannot reach, assistive
// technology does not act on either.
bool takes_input(const QQuickItem* item) {
    return item->isEnabled() && on_screen(item) && !blocked(item->window()) && !behind_dialog(item);
}

// Announces each change of the selected state of one item, for as long as the item lives.
class SelectionAnnouncer : public QObject {
    Q_OBJECT

public:
    SelectionAnnouncer(QQuickItem& item, QObject& attached) : QObject(&item), item_(item) {
        connect(&attached, SIGNAL(selectedChanged(bool)), this, SLOT(selection_changed(bool)));
    }

    // Once per item, for the items that can be selected. The item's accessible interface is often
    // made while its QML is still being set up, before it says whether it can be selected: it is
    // looked at once that is done.
    static void follow(QQuickItem& item) {
        QTimer::singleShot(0, &item, [&item] {
            QObject* attached = QQuickAccessibleAttached::attachedProperties(&item);
            if (attached == nullptr || !attached->property("selectable").toBool()) return;
            if (item.findChild<SelectionAnnouncer*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) return;
            new SelectionAnnouncer(item, *attached);
        });
    }

private slots:
    void selection_changed(bool selected) {
        if (QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&item_)) {
            announce_selection(*element, selected);
        }
    }

private:
    QQuickItem& item_;
};

class ItemAccessible : public QAccessibleQuickItem, public QAccessibleEditableTextInterface {
public:
    explicit ItemAccessible(QQuickItem* item) : QAccessibleQuickItem(item) { SelectionAnnouncer::follow(*item); }

    // Qt offers a press on every button; a button that only the pointer works offers none.
    QStringList actionNames() const override {
        QStringList names = QAccessibleQuickItem::actionNames();
        if (!answers_press(item())) names.removeAll(QAccessibleActionInterface::pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        if (takes_input(item())) QAccessibleQuickItem::doAction(name);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (!item()->isEnabled() || blocked(item()->window())) state.disabled = true;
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

    // A text field is edited as typing would: its text changes and the field says so.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        if (!editable() || !takes_input(item())) return;
        const int length = characterCount();
        start = std::clamp(start, 0, length);
        end = std::clamp(end, start, length);
        QMetaObject::invokeMethod(item(), "remove", Q_ARG(int, start), Q_ARG(int, end));
        QMetaObject::invokeMethod(item(), "insert", Q_ARG(int, start), Q_ARG(QString, text));
    }

protected:
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::EditableTextInterface && editable()) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleQuickItem::interface_cast(type);
    }

private:
    bool editable() const { return role() == QAccessible::EditableText && !item()->property("readOnly").toBool(); }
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
    if (qobject_cast<QQuickText*>(item) != nullptr) return new QAccessibleQuickItem(item);
    return new ItemAccessible(item);
}

}  // namespace

void install_window_accessibility() { QAccessible::installFactory(&window_element); }

}  // namespace quendrel

#include "window_accessibility.moc"
