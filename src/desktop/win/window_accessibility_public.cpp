// The window's accessible classes on Qt's public accessibility interface alone, for a Qt whose
// private accessible classes of Qt Quick are not known to fit (the CMakeLists.txt beside it chooses). They
// report what Qt Quick's own classes report, read through the `Accessible` attached object's
// properties, and add what window_accessibility.h promises. Links inside a text are not elements of
// their own here: Qt keeps where they lie private.
#include <QAccessible>
#include <QAccessibleObject>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextDocument>

#include "win/window_accessibility.h"
#include "win/window_accessibility_reach.h"

namespace quendrel {
namespace window_accessibility {

// Qt Quick makes an item accessible by giving it an `Accessible` attached object, a child of the item.
QObject* accessible_attached(const QQuickItem* item) {
    for (QObject* child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached")) return child;
    }
    return nullptr;
}

bool accessible(const QQuickItem* item) { return accessible_attached(item) != nullptr; }

namespace {

// QObject tells only its subclasses how many handlers a signal has; this one asks for anybody.
class SignalHandlers : public QObject {
public:
    static bool any(const QObject& sender, const char* signal) { return (sender.*(&SignalHandlers::receivers))(signal) > 0; }
};

// The action signals of the attached object, by the action each stands for. A signal with a handler
// (Accessible.onPressAction, or a Qt Quick Controls control's own) answers its action.
struct ActionSignal {
    QString action;
    const char* signal;
};

QList<ActionSignal> action_signals() {
    return {{QAccessibleActionInterface::pressAction(), "pressAction"},
            {QAccessibleActionInterface::toggleAction(), "toggleAction"},
            {QAccessibleActionInterface::increaseAction(), "increaseAction"},
            {QAccessibleActionInterface::decreaseAction(), "decreaseAction"},
            {QAccessibleActionInterface::scrollUpAction(), "scrollUpAction"},
            {QAccessibleActionInterface::scrollDownAction(), "scrollDownAction"},
            {QAccessibleActionInterface::scrollLeftAction(), "scrollLeftAction"},
            {QAccessibleActionInterface::scrollRightAction(), "scrollRightAction"},
            {QAccessibleActionInterface::previousPageAction(), "previousPageAction"},
            {QAccessibleActionInterface::nextPageAction(), "nextPageAction"}};
}

bool handled(const QObject& attached, const ActionSignal& action) {
    // The form SIGNAL() gives a signal's name.
    return SignalHandlers::any(attached, QByteArray("2" + QByteArray(action.signal) + "()").constData());
}

QStringList handled_actions(const QObject* attached) {
    QStringList names;
    if (attached == nullptr) return names;
    for (const ActionSignal& action : action_signals()) {
        if (handled(*attached, action)) names.append(action.action);
    }
    return names;
}

// Emits the action's signal where it has a handler; whether one answered.
bool emit_action(QObject* attached, const QString& name) {
    if (attached == nullptr) return false;
    for (const ActionSignal& action : action_signals()) {
        if (action.action == name) return handled(*attached, action) && QMetaObject::invokeMethod(attached, action.signal);
    }
    return false;
}

// Whether pressing `item` through assistive technology does something: a Qt Quick Controls button
// answers it itself (once assistive technology is active), our own controls where their
// Accessible.onPressAction handles it.
bool answers_press(const QQuickItem* item) {
    return item->inherits("QQuickAbstractButton") ||
           handled_actions(accessible_attached(item)).contains(QAccessibleActionInterface::pressAction());
}

// The role each Qt Quick Controls control declares, most derived first. A control writes it into its
// attached object only once assistive technology is active; Qt Quick's private classes ask the control
// before that, which public code cannot. A popup's item takes its popup's role: a dialog's, but for a
// menu, whose popup public code cannot tell from the others.
struct ControlRole {
    const char* type;
    QAccessible::Role role;
};

constexpr ControlRole control_roles[] = {
    {"QQuickCheckDelegate", QAccessible::CheckBox},  {"QQuickRadioDelegate", QAccessible::RadioButton},
    {"QQuickItemDelegate", QAccessible::ListItem},   {"QQuickMenuItem", QAccessible::MenuItem},
    {"QQuickMenuBarItem", QAccessible::MenuBar},     {"QQuickTabButton", QAccessible::PageTab},
    {"QQuickCheckBox", QAccessible::CheckBox},       {"QQuickRadioButton", QAccessible::RadioButton},
    {"QQuickComboBox", QAccessible::ComboBox},       {"QQuickSlider", QAccessible::Slider},
    {"QQuickRangeSlider", QAccessible::Slider},      {"QQuickSpinBox", QAccessible::SpinBox},
    {"QQuickDial", QAccessible::Dial},               {"QQuickScrollBar", QAccessible::ScrollBar},
    {"QQuickScrollIndicator", QAccessible::Indicator}, {"QQuickBusyIndicator", QAccessible::Indicator},
    {"QQuickPageIndicator", QAccessible::Indicator}, {"QQuickProgressBar", QAccessible::ProgressBar},
    {"QQuickMenuSeparator", QAccessible::Separator}, {"QQuickTextArea", QAccessible::EditableText},
    {"QQuickMenuBar", QAccessible::MenuBar},         {"QQuickTabBar", QAccessible::PageTabList},
    {"QQuickSwipeView", QAccessible::PageTabList},   {"QQuickDialogButtonBox", QAccessible::PageTabList},
    {"QQuickStackView", QAccessible::LayeredPane},   {"QQuickSplitView", QAccessible::Pane},
    {"QQuickPopupItem", QAccessible::Dialog},        {"QQuickGroupBox", QAccessible::Grouping},
    {"QQuickFrame", QAccessible::Border},            {"QQuickPage", QAccessible::PageTab},
    {"QQuickPane", QAccessible::Pane}};

QAccessible::Role control_role(const QQuickItem* item) {
    for (const ControlRole& control : control_roles) {
        if (item->inherits(control.type)) return control.role;
    }
    // Any other button: a box when it can be checked.
    if (item->inherits("QQuickAbstractButton")) {
        return item->property("checkable").toBool() ? QAccessible::CheckBox : QAccessible::Button;
    }
    return QAccessible::NoRole;
}

QVariant attached_property(const QQuickItem* item, const char* name) {
    const QObject* attached = accessible_attached(item);
    return attached != nullptr ? attached->property(name) : QVariant();
}

// Where the item lies on the screen; an item without a size of its own takes its implicit one, then
// its parent's, as Qt Quick's classes do.
QRect screen_rect(const QQuickItem* item) {
    if (item->window() == nullptr || !item->isVisible() || qFuzzyIsNull(item->opacity())) return QRect();
    QSize size(static_cast<int>(item->width()), static_cast<int>(item->height()));
    if (size.isEmpty()) {
        size = QSize(static_cast<int>(item->implicitWidth()), static_cast<int>(item->implicitHeight()));
        if (size.isEmpty() && item->parentItem() != nullptr) {
            size = QSize(static_cast<int>(item->parentItem()->width()), static_cast<int>(item->parentItem()->height()));
        }
    }
    return QRect(item->window()->mapToGlobal(item->mapToScene(QPointF(0, 0)).toPoint()), size);
}

bool is_value_role(QAccessible::Role role) {
    return role == QAccessible::Slider || role == QAccessible::SpinBox || role == QAccessible::Dial ||
           role == QAccessible::ScrollBar;
}

bool is_text_role(QAccessible::Role role) { return role == QAccessible::EditableText || role == QAccessible::StaticText; }

QAccessible::State attached_state(const QObject& attached) {
    QAccessible::State state;
    state.checkable = attached.property("checkable").toBool();
    state.checked = attached.property("checked").toBool();
    state.editable = attached.property("editable").toBool();
    state.focusable = attached.property("focusable").toBool();
    state.focused = attached.property("focused").toBool();
    state.multiLine = attached.property("multiLine").toBool();
    state.readOnly = attached.property("readOnly").toBool();
    state.selected = attached.property("selected").toBool();
    state.selectable = attached.property("selectable").toBool();
    state.pressed = attached.property("pressed").toBool();
    state.checkStateMixed = attached.property("checkStateMixed").toBool();
    state.defaultButton = attached.property("defaultButton").toBool();
    state.passwordEdit = attached.property("passwordEdit").toBool();
    state.selectableText = attached.property("selectableText").toBool();
    state.searchEdit = attached.property("searchEdit").toBool();
    return state;
}

QTextDocument* text_document(const QQuickItem* item) {
    auto* document = item->property("textDocument").value<QQuickTextDocument*>();
    return document != nullptr ? document->textDocument() : nullptr;
}

// An item of the window, as Qt Quick's own classes report it and with what window_accessibility.h adds.
class ItemElement : public QAccessibleObject,
                    public QAccessibleActionInterface,
                    public QAccessibleValueInterface,
                    public QAccessibleTextInterface,
                    public QAccessibleEditableTextInterface {
public:
    explicit ItemElement(QQuickItem* item) : QAccessibleObject(item) { follow_selection(*item); }

    QWindow* window() const override { return item()->window(); }
    QRect rect() const override { return screen_rect(item()); }

    QAccessible::Role role() const override {
        bool known = false;
        const auto role = static_cast<QAccessible::Role>(attached_property(item(), "role").toInt(&known));
        if (known && role != QAccessible::NoRole) return role;
        if (const QAccessible::Role declared = control_role(item()); declared != QAccessible::NoRole) return declared;
        if (item()->inherits("QQuickText")) return QAccessible::StaticText;
        if (item()->inherits("QQuickTextInput")) return QAccessible::EditableText;
        return QAccessible::Client;
    }

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Name || type == QAccessible::Description) {
            const QVariant text = attached_property(item(), type == QAccessible::Name ? "name" : "description");
            if (!text.isNull()) return text.toString();
        }
        if (type != QAccessible::Value || role() != QAccessible::EditableText) return QString();
        if (const QTextDocument* document = text_document(item())) return document->toPlainText();
        return item()->property("text").toString();
    }

    void setText(QAccessible::Text type, const QString& text) override {
        if (type == QAccessible::Value) replaceText(0, characterCount(), text);
    }

    QAccessible::State state() const override {
        const QObject* attached = accessible_attached(item());
        if (attached == nullptr) return {};
        QAccessible::State state = attached_state(*attached);
        const QAccessible::Role role = this->role();
        const QRect shown_at = rect();
        const QRect window_at = window() != nullptr ? QRect(window()->mapToGlobal(QPoint(0, 0)), window()->size()) : QRect();
        if (window_at.isNull() || shown_at.isNull() || !window()->isVisible()) state.invisible = true;
        if (!window_at.intersects(shown_at)) state.offscreen = true;
        if ((role == QAccessible::CheckBox || role == QAccessible::RadioButton) && item()->property("checked").toBool()) {
            state.checked = true;
        }
        if (item()->hasActiveFocus()) state.focused = true;
        if (role == QAccessible::EditableText && item()->inherits("QQuickTextInput")) {
            state.passwordEdit = item()->property("echoMode").toInt() != 0;  // TextInput.Normal
        }
        correct_state(item(), role, state);
        return state;
    }

    // The nearest accessible item the item lies in, or the window for its top items.
    QAccessibleInterface* parent() const override {
        QQuickWindow* window = item()->window();
        QQuickItem* content = window != nullptr ? window->contentItem() : nullptr;
        QQuickItem* parent = item()->parentItem();
        while (parent != nullptr && parent != content && !accessible(parent)) parent = parent->parentItem();
        if (parent == nullptr) return nullptr;
        return parent == content ? QAccessible::queryAccessibleInterface(window) : QAccessible::queryAccessibleInterface(parent);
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

    QStringList actionNames() const override {
        return offered_actions(item(), role(), answers_press(item()), handled_actions(accessible_attached(item())));
    }

    // The item's own handler first, then a method accessible<Action>Action of the item, then what the
    // role implies, as Qt Quick does.
    void doAction(const QString& name) override {
        if (!takes_input(item())) return;
        if (name == setFocusAction()) item()->forceActiveFocus();
        if (emit_action(accessible_attached(item()), name)) return;
        const QByteArray method = "accessible" + name.toLatin1() + "Action";
        if (item()->metaObject()->indexOfMethod(method + "()") != -1) {
            QMetaObject::invokeMethod(item(), method.constData());
            return;
        }
        act_by_role(name);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QVariant currentValue() const override { return item()->property("value"); }
    void setCurrentValue(const QVariant& value) override {
        if (takes_input(item())) item()->setProperty("value", value);
    }
    QVariant maximumValue() const override { return item()->property("maximumValue"); }
    QVariant minimumValue() const override { return item()->property("minimumValue"); }
    QVariant minimumStepSize() const override { return item()->property("stepSize"); }

    void selection(int index, int* start, int* end) const override {
        *start = index == 0 ? item()->property("selectionStart").toInt() : 0;
        *end = index == 0 ? item()->property("selectionEnd").toInt() : 0;
    }
    int selectionCount() const override {
        return item()->property("selectionStart").toInt() != item()->property("selectionEnd").toInt() ? 1 : 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return item()->property("cursorPosition").toInt(); }
    void setCursorPosition(int position) override { item()->setProperty("cursorPosition", position); }
    QString text(int start, int end) const override { return text(QAccessible::Value).mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(text(QAccessible::Value).size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = offset;
        *end = offset;
        return QString();
    }

    // A text field is edited as typing would: its text changes and the field says so.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        replace_text(item(), role(), characterCount(), start, end, text);
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        const QAccessible::Role role = this->role();
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        if (type == QAccessible::ValueInterface && is_value_role(role)) return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface && is_text_role(role)) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface && editable(item(), role)) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleObject::interface_cast(type);
    }

private:
    QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }

    // A box flips on a toggle or a press; a value steps within its bounds.
    void act_by_role(const QString& name) {
        const QAccessible::Role role = this->role();
        if (role == QAccessible::CheckBox || role == QAccessible::RadioButton) {
            const QVariant checked = item()->property("checked");
            if (checked.isValid() && (name == toggleAction() || name == pressAction())) {
                item()->setProperty("checked", !checked.toBool());
            }
        } else if (is_value_role(role) && (name == increaseAction() || name == decreaseAction())) {
            const QVariant step = minimumStepSize();
            const qreal by = step.isValid() ? step.toReal() : 1.0;
            qreal value = currentValue().toReal() + (name == increaseAction() ? by : -by);
            if (minimumValue().isValid()) value = qMax(value, minimumValue().toReal());
            if (maximumValue().isValid()) value = qMin(value, maximumValue().toReal());
            setCurrentValue(value);
        }
    }
};

// The window: its reachable items, and not enabled while another modal window of the process is open.
class WindowElement : public QAccessibleObject {
public:
    explicit WindowElement(QQuickWindow* window) : QAccessibleObject(window) {}

    QWindow* window() const override { return quick_window(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
    QAccessible::Role role() const override { return QAccessible::Window; }
    QString text(QAccessible::Text) const override { return quick_window()->title(); }
    QRect rect() const override { return quick_window()->geometry(); }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (quick_window() == QGuiApplication::focusWindow()) state.active = true;
        if (!quick_window()->isVisible()) state.invisible = true;
        if (blocked(quick_window())) state.disabled = true;
        return state;
    }

    QAccessibleInterface* focusChild() const override {
        QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(quick_window()->focusObject());
        if (focused == nullptr || focused == this || focused->focusChild() == nullptr) return focused;
        return focused->focusChild();
    }

    int childCount() const override { return static_cast<int>(roots().size()); }
    QAccessibleInterface* child(int index) const override { return child_of(roots(), index); }
    int indexOfChild(const QAccessibleInterface* child) const override { return index_in(roots(), child); }
    QAccessibleInterface* childAt(int x, int y) const override { return child_at(roots(), x, y); }

private:
    QQuickWindow* quick_window() const { return static_cast<QQuickWindow*>(object()); }

    QList<QQuickItem*> roots() const {
        QQuickItem* content = quick_window()->contentItem();
        return content != nullptr ? reachable_children(content) : QList<QQuickItem*>();
    }
};

// Asked with the most derived class name first, so it answers before Qt Quick's own factory, which
// waits for the name "QQuickItem".
QAccessibleInterface* window_element(const QString&, QObject* object) {
    if (auto* window = qobject_cast<QQuickWindow*>(object)) return new WindowElement(window);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (item == nullptr || !accessible(item)) return nullptr;
    return new ItemElement(item);
}

}  // namespace
}  // namespace window_accessibility

void install_window_accessibility() { QAccessible::installFactory(&window_accessibility::window_element); }

WindowAccessibility built_window_accessibility() { return WindowAccessibility::public_interface; }

}  // namespace quendrel
