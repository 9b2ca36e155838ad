#include "platform/tray_icon.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include "platform/hotkey_keys.h"
#include "platform/notification_area.h"

namespace quendrel {
namespace {

// The two kinds of host read a menu's texts differently: Qt draws the menu itself for an XEmbed
// tray, and hands it over D-Bus (dbusmenu) to a StatusNotifierItem host, which draws it.
enum class MenuHost { Widget, DBusMenu };

// A name as typed, its tabs as blanks: QMenu puts what follows a tab in its shortcut column, and a
// dbusmenu host draws a tab as it pleases.
QString plain_text(const std::string& text) { return QString::fromStdString(text).replace(QChar('\t'), QChar(' ')); }

// QMenu takes "&" as the mark of an access key; "&&" shows one.
QString widget_text(const std::string& text) { return plain_text(text).replace(QChar('&'), "&&"); }

// dbusmenu takes "_" as the mark of an access key ("__" shows one) and shows "&" as it is. On the way
// Qt turns the first "&" of a text, unless it ends the text, into "_": a text holding such an "&" gets
// one more in front, which becomes the mark of the first character's access key.
QString dbusmenu_text(const std::string& text) {
    QString escaped = plain_text(text).replace(QChar('_'), "__");
    const qsizetype ampersand = escaped.indexOf(QChar('&'));
    if (ampersand >= 0 && ampersand < escaped.size() - 1) escaped.prepend(QChar('&'));
    return escaped;
}

// The keys as Qt names them; empty for keys outside the key table.
QKeySequence key_sequence(const HotkeyCombination& keys) {
    const std::optional<QtKeyPress> key = hotkey_key_qt(keys.key);
    if (!key) return {};
    Qt::KeyboardModifiers modifiers;
    if (key->keypad) modifiers |= Qt::KeypadModifier;
    if (keys.modifiers.ctrl) modifiers |= Qt::ControlModifier;
    if (keys.modifiers.alt) modifiers |= Qt::AltModifier;
    if (keys.modifiers.shift) modifiers |= Qt::ShiftModifier;
    if (keys.modifiers.win) modifiers |= Qt::MetaModifier;
    return QKeySequence(QKeyCombination(modifiers, key->key));
}

// QMenu puts what follows a tab into its shortcut column. dbusmenu has a property for the keys; a
// shortcut that names no working keys (a hotkey in use, say) follows the label instead.
void label_action(QAction& action, const MenuItem& item, MenuHost host) {
    if (host == MenuHost::Widget) {
        const QString shortcut = item.shortcut.empty() ? QString() : "\t" + widget_text(item.shortcut);
        action.setText(widget_text(item.label) + shortcut);
        return;
    }
    const QKeySequence keys = item.keys ? key_sequence(*item.keys) : QKeySequence();
    if (keys.isEmpty()) {
        action.setText(dbusmenu_text(item.shortcut.empty() ? item.label : item.label + "  " + item.shortcut));
        return;
    }
    action.setText(dbusmenu_text(item.label));
    // Only shown: the global hotkey does the work, and the menu never has the keyboard.
    action.setShortcutContext(Qt::WidgetShortcut);
    action.setShortcut(keys);
}

QString menu_title(const MenuItem& item, MenuHost host) {
    return host == MenuHost::Widget ? widget_text(item.label) : dbusmenu_text(item.label);
}

void fill_menu(QMenu& menu, const MenuModel& model, MenuHost host) {
    for (const MenuItem& item : model) {
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                menu.addSeparator();
                break;
            case MenuItem::Kind::Submenu:
                fill_menu(*menu.addMenu(menu_title(item, host)), item.children, host);
                break;
            case MenuItem::Kind::Action:
            case MenuItem::Kind::Check: {
                QAction* action = menu.addAction(QString());
                label_action(*action, item, host);
                action->setData(QString::fromStdString(item.id));
                action->setEnabled(item.enabled);
                action->setCheckable(item.kind == MenuItem::Kind::Check);
                action->setChecked(item.checked);
                break;
            }
        }
    }
}

class QtTrayIcon : public TrayIcon {
public:
    QtTrayIcon(const QIcon& icon, MenuCallback on_menu, IconCallback on_icon, TrayObserver observer)
        : on_menu_(std::move(on_menu)),
          observer_(std::move(observer)),
          status_notifier_(status_notifier_host_registered()) {
        icon_.setIcon(icon);
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                         [this, on_icon = std::move(on_icon)](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::Context) return;
                             // StatusNotifierItem hosts send one activation per click and no
                             // double clicks: there a single click asks for the window.
                             bool open = reason == QSystemTrayIcon::DoubleClick ||
                                         (status_notifier_ && reason == QSystemTrayIcon::Trigger);
                             on_icon(open ? TrayIconEvent::OpenGesture : TrayIconEvent::OtherClick);
                         });
    }

    ~QtTrayIcon() override {
        icon_.setContextMenu(nullptr);
        delete menu_;
    }

    void show() { icon_.show(); }

    void set_menu(const MenuModel& model) override {
        auto* menu = new QMenu;
        fill_menu(*menu, model, status_notifier_ ? MenuHost::DBusMenu : MenuHost::Widget);
        QObject::connect(menu, &QMenu::triggered, menu, [this](QAction* action) {
            on_menu_(action->data().toString().toStdString());
        });
        icon_.setContextMenu(menu);
        retire(menu_);
        menu_ = menu;
        model_ = model;
        tell_observer();
    }

    void set_tooltip(std::string_view tooltip) override {
        tooltip_ = fit_tray_tooltip(tooltip);
        // Shown as plain text: Qt takes a tooltip for markup only when its first line looks like it,
        // and the first line is always "Quendrel".
        icon_.setToolTip(QString::fromStdString(tooltip_));
        tell_observer();
    }

private:
    void tell_observer() const {
        if (observer_) observer_(tooltip_, model_);
    }

    // A menu that is open now goes when it closes; otherwise at once (after the current event).
    static void retire(QMenu* menu) {
        if (menu == nullptr) return;
        if (menu->isVisible()) QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
        else menu->deleteLater();
    }

    QSystemTrayIcon icon_;
    QPointer<QMenu> menu_;
    MenuModel model_;
    std::string tooltip_;
    MenuCallback on_menu_;
    TrayObserver observer_;
    bool status_notifier_;  // Qt uses a StatusNotifierItem host whenever one is registered
};

}  // namespace

MenuItem MenuItem::action(std::string id, std::string label, bool enabled) {
    return {Kind::Action, std::move(id), std::move(label), enabled, false, {}, {}, {}};
}

MenuItem MenuItem::check(std::string id, std::string label, bool checked) {
    return {Kind::Check, std::move(id), std::move(label), true, checked, {}, {}, {}};
}

MenuItem MenuItem::separator() { return {Kind::Separator, {}, {}, true, false, {}, {}, {}}; }

MenuItem MenuItem::submenu(std::string label, std::vector<MenuItem> children) {
    return {Kind::Submenu, {}, std::move(label), true, false, std::move(children), {}, {}};
}

std::string fit_tray_tooltip(std::string_view text) {
    constexpr qsizetype most = 127;
    QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (whole.size() <= most) return std::string(text);
    qsizetype keep = most - 1;
    // Never split a character made of two UTF-16 units.
    if (whole[keep - 1].isHighSurrogate()) --keep;
    return (whole.left(keep) + QChar(0x2026)).toStdString();
}

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(UiLanguage language, const QIcon& icon, std::string_view tooltip,
                                                   const MenuModel& menu, MenuCallback on_menu, IconCallback on_icon,
                                                   TrayObserver observer) {
    using Created = Result<std::unique_ptr<TrayIcon>>;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return Created::failure(
            bilingual(language, "Kein Infobereich verfügbar", "No notification area is available"));
    auto tray = std::make_unique<QtTrayIcon>(icon, std::move(on_menu), std::move(on_icon), std::move(observer));
    tray->set_menu(menu);
    tray->set_tooltip(tooltip);
    tray->show();
    return Created(std::move(tray));
}

}  // namespace quendrel
