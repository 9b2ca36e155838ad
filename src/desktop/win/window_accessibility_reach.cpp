/*
 * Decides what assistive technology may reach and act on in a Qt Quick window, for the accessible
 * item and window classes. reachable_children builds one list of children, and child_of, index_in
 * and child_at all read from such a list, so counts, indices and hit tests agree. correct_state
 * and offered_actions rewrite what Qt reports, and takes_input gates every action and text edit on
 * the same reachability. follow_selection waits one event-loop turn, then attaches a
 * SelectionAnnouncer to the item as a child.
 */
#include "win/window_accessibility_reach.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>

#include "platform/accessibility_events.h"

namespace quendrel::window_accessibility {
namespace {

// An item faded to zero opacity counts as hidden even while visible.
bool shown(const QQuickItem* item) { return item->isVisible() && !qFuzzyIsNull(item->opacity()); }

bool is_dialog(QQuickItem* item) {
    const QAccessibleInterface* exposed = QAccessible::queryAccessibleInterface(item);
    return exposed != nullptr && exposed->role() == QAccessible::Dialog;
}

// The accessible children of `item`, and in their place the accessible items under those that are not.
void collect_shown(const QQuickItem* item, QList<QQuickItem*>& found) {
    // A hidden child is dropped with everything under it. A shown child that is not accessible is
    // replaced by its own accessible descendants, in child order, so a plain layout holding two
    // buttons adds both buttons.
    for (QQuickItem* child : item->childItems()) {
        if (!shown(child)) continue;
        if (accessible(child)) {
            found.append(child);
        } else {
            collect_shown(child, found);
        }
    }
}

// Shown on the screen: the item, every item it lies in, and its window.
bool on_screen(const QQuickItem* item) {
    if (item->window() == nullptr || !item->window()->isVisible()) return false;
    // Every ancestor must be shown too, since a hidden parent hides the whole subtree.
    for (const QQuickItem* at = item; at != nullptr; at = at->parentItem()) {
        if (!shown(at)) return false;
    }
    return true;
}

// Whether a dialog of the window is open and the item lies outside it, where the dialog's backdrop
// keeps the pointer away.
bool behind_dialog(const QQuickItem* item) {
    if (item->window() == nullptr) return false;
    const QList<QQuickItem*> roots = reachable_children(item->window()->contentItem());
    // reachable_children returns a single root whenever it found a dialog. The dialog itself and
    // anything inside it are not behind it.
    return roots.size() == 1 && is_dialog(roots.front()) && roots.front() != item && !roots.front()->isAncestorOf(item);
}

bool takes_focus(const QQuickItem* item) {
    if (item->activeFocusOnTab()) return true;
    // A declared focusPolicy decides on its own; only items without one fall back to the
    // text-input check.
    if (const QVariant policy = item->property("focusPolicy"); policy.isValid()) return policy.toInt() != Qt::NoFocus;
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// Announces each change of the selected state of one item, for as long as the item lives.
class SelectionAnnouncer : public QObject {
    Q_OBJECT

public:
    // Being the item's child means it is deleted with the item, so item_ stays valid whenever the
    // slot runs.
    SelectionAnnouncer(QQuickItem& item, QObject& attached) : QObject(&item), item_(item) {
        connect(&attached, SIGNAL(selectedChanged(bool)), this, SLOT(selection_changed(bool)));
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

}  // namespace

QList<QQuickItem*> reachable_children(const QQuickItem* item) {
    QList<QQuickItem*> found;
    collect_shown(item, found);
    // The search runs from the end, so the last dialog in child order wins: [page, dialogA,
    // dialogB] gives [dialogB].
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
    // A null child, or an object not in the list, gives -1.
    return child != nullptr ? static_cast<int>(children.indexOf(qobject_cast<QQuickItem*>(child->object()))) : -1;
}

QAccessibleInterface* child_at(const QList<QQuickItem*>& children, int x, int y) {
    // Walks from the topmost child down. Each child's own childAt is asked before its rect, so the
    // deepest element at the point is returned.
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        QAccessibleInterface* child = QAccessible::queryAccessibleInterface(children[i]);
        if (child == nullptr) continue;
        if (QAccessibleInterface* inner = child->childAt(x, y)) return inner;
        if (child->rect().contains(x, y)) return child;
    }
    return nullptr;
}

void correct_state(const QQuickItem* item, int role, QAccessible::State& state) {
    // This overwrites Qt's focusable flag instead of only adding to it.
    state.focusable = takes_focus(item);
    if (role == QAccessible::CheckBox || role == QAccessible::RadioButton) state.checkable = true;
    if (!item->isEnabled() || blocked(item->window())) state.disabled = true;
    if (behind_dialog(item)) state.disabled = state.invisible = true;
    if (role == QAccessible::Dialog) state.modal = true;
}

QStringList offered_actions(const QQuickItem* item, int role, bool answers_press, const QStringList& handled) {
    QStringList names;
    const bool box = role == QAccessible::CheckBox || role == QAccessible::RadioButton;
    if ((role == QAccessible::Button || role == QAccessible::Link) && answers_press) {
        names << QAccessibleActionInterface::pressAction();
    } else if (box) {
        names << QAccessibleActionInterface::toggleAction();
    } else if (role == QAccessible::Slider || role == QAccessible::SpinBox || role == QAccessible::ScrollBar) {
        names << QAccessibleActionInterface::increaseAction() << QAccessibleActionInterface::decreaseAction();
    }
    for (const QString& name : handled) {
        const bool press = name == QAccessibleActionInterface::pressAction();
        // A handled press is dropped for boxes, which toggle instead, and where the item does not
        // answer a press. For a Button with answers_press true and handled [press, showMenu], the
        // press is already listed, so the result is [press, showMenu] plus setFocus where the
        // focus can go.
        if (!names.contains(name) && !(press && (box || !answers_press))) names << name;
    }
    if (takes_focus(item)) names << QAccessibleActionInterface::setFocusAction();
    return names;
}

bool blocked(const QObject* window) {
    const QWindow* modal = QGuiApplication::modalWindow();
    return modal != nullptr && modal != window;
}

bool takes_input(const QQuickItem* item) {
    return item->isEnabled() && on_screen(item) && !blocked(item->window()) && !behind_dialog(item);
}

bool editable(const QQuickItem* item, int role) {
    return role == QAccessible::EditableText && !item->property("readOnly").toBool();
}

void replace_text(QQuickItem* item, int role, int length, int start, int end, const QString& text) {
    if (!editable(item, role) || !takes_input(item)) return;
    // Out-of-range bounds are pulled into the text. With length 5, start 7 and end 2, both become
    // 5, so the text is appended.
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    QMetaObject::invokeMethod(item, "remove", Q_ARG(int, start), Q_ARG(int, end));
    QMetaObject::invokeMethod(item, "insert", Q_ARG(int, start), Q_ARG(QString, text));
}

// The item's accessible interface is often made while its QML is still being set up, before it says
// whether it can be selected: it is looked at once that is done.
void follow_selection(QQuickItem& item) {
    // The functor is discarded if the item is destroyed before the timer fires.
    QTimer::singleShot(0, &item, [&item] {
        QObject* attached = accessible_attached(&item);
        if (attached == nullptr || !attached->property("selectable").toBool()) return;
        // This check keeps a second announcer from being added when the interface is created again
        // for the same item.
        if (item.findChild<SelectionAnnouncer*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) return;
        new SelectionAnnouncer(item, *attached);
    });
}

}  // namespace quendrel::window_accessibility

#include "window_accessibility_reach.moc"
