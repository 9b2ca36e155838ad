#pragma once
// What assistive technology may reach and act on in the settings window, shared by both ways the
// window's accessible classes are built (see window_accessibility.h).

#include <QAccessible>
#include <QList>
#include <QString>

class QObject;
class QQuickItem;

namespace quendrel::window_accessibility {

// Defined by the accessible classes built: whether the item is in the accessible tree at all, and its
// `Accessible` attached object, when it has one.
bool accessible(const QQuickItem* item);
QObject* accessible_attached(const QQuickItem* item);

// The accessible items right under `item`, as assistive technology may see them: hidden items and all
// they hold are left out, and while a dialog is open it is all there is.
QList<QQuickItem*> reachable_children(const QQuickItem* item);
QAccessibleInterface* child_of(const QList<QQuickItem*>& children, int index);
int index_in(const QList<QQuickItem*>& children, const QAccessibleInterface* child);
// The deepest reachable element at a point on the screen, the topmost first.
QAccessibleInterface* child_at(const QList<QQuickItem*>& children, int x, int y);

// The item's state as Qt reports it, corrected to what the pointer and the keyboard meet: focusable
// only where the focus can go (a control whose focus policy takes it, an item Tab reaches, a text
// field; never a text or one of the window's own buttons); not enabled while the item is disabled or
// another modal window of the process stands in front; neither enabled nor shown while it lies behind
// an open dialog of the window; a dialog is modal.
void correct_state(const QQuickItem* item, int role, QAccessible::State& state);
// What assistive technology is offered to do with an item of `role`: the role's one default action
// where the item answers it (a press for a button, a toggle for a box), the other actions its
// handlers answer (`handled`), and setting the focus where the focus can go. Nothing twice.
QStringList offered_actions(const QQuickItem* item, int role, bool answers_press, const QStringList& handled);

// Whether a modal window of the process other than `window` (a message box, a file picker) is open:
// the window takes no input then, from the pointer and the keyboard as from anything else.
bool blocked(const QObject* window);
// Whether the pointer or the keyboard could reach the item now: what they cannot reach, assistive
// technology does not act on either.
bool takes_input(const QQuickItem* item);
// Whether the item's text can be edited by assistive technology: a text field that is not read-only.
bool editable(const QQuickItem* item, int role);
// Replaces the characters from `start` to `end` of an editable field with `text`, as typing would;
// does nothing where typing could not.
void replace_text(QQuickItem* item, int role, int length, int start, int end, const QString& text);

// Announces each change of the item's selected state from now on, when it can be selected.
void follow_selection(QQuickItem& item);

}  // namespace quendrel::window_accessibility
