/*
 * Builds a Qt tray icon whose context menu mirrors a MenuModel, and reports menu choices and icon
 * clicks through callbacks. fill_menu turns the model into a QMenu tree in which each action
 * carries its item's id. QtTrayIcon owns the QSystemTrayIcon and the current menu, and keeps the
 * last model and tooltip. After each set_menu or set_tooltip it passes both to the observer.
 * TrayIcon::create fails with a bilingual text when no tray is available; otherwise it sets the
 * menu and tooltip before showing the icon.
 */
#include "platform/tray_icon.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include "platform/notification_area.h"

namespace quendrel {
namespace {

// Recursive: a Submenu's children fill the QMenu that addMenu returns and that the parent menu
// owns. Separators and submenus get no id, so only Action and Check items can report a choice.
void fill_menu(QMenu& menu, const MenuModel& model) {
    for (const MenuItem& item : model) {
        QString label = QString::fromStdString(item.label);
        switch (item.kind) {
            case MenuItem::Kind::Separator:
                menu.addSeparator();
                break;
            case MenuItem::Kind::Submenu:
                fill_menu(*menu.addMenu(label), item.children);
                break;
            case MenuItem::Kind::Action:
            case MenuItem::Kind::Check: {
                QAction* action = menu.addAction(label);
                // The id travels as the action's data; the triggered handler in set_menu reads it
                // back as a string.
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
                             // A context click is taken by the menu Qt shows itself, so the
                             // callback hears nothing of it.
                             if (reason == QSystemTrayIcon::Context) return;
                             // StatusNotifierItem hosts send one activation per click and no
                             // double clicks: there a single click asks for the window.
                             bool open = reason == QSystemTrayIcon::DoubleClick ||
                                         (status_notifier_ && reason == QSystemTrayIcon::Trigger);
                             on_icon(open ? TrayIconEvent::OpenGesture : TrayIconEvent::OtherClick);
                         });
    }

    // The menu is detached before it is deleted, so the icon keeps no pointer to freed memory.
    // Because menu_ is a QPointer, it is null if Qt already destroyed the menu, and the delete
    // then does nothing.
    ~QtTrayIcon() override {
        icon_.setContextMenu(nullptr);
        delete menu_;
    }

    void show() { icon_.show(); }

    void set_menu(const MenuModel& model) override {
        auto* menu = new QMenu;
        fill_menu(*menu, model);
        // The menu is the connection's context, so the handler goes away together with the menu.
        QObject::connect(menu, &QMenu::triggered, menu, [this](QAction* action) {
            on_menu_(action->data().toString().toStdString());
        });
        icon_.setContextMenu(menu);
        // The old menu may be open on screen when a new model arrives, so retire defers its
        // deletion instead of deleting it here.
        retire(menu_);
        menu_ = menu;
        model_ = model;
        tell_observer();
    }

    void set_tooltip(std::string_view tooltip) override {
        // Stores the shortened text, so the observer sees the tooltip as the icon shows it.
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
        // aboutToHide triggers deleteLater, so the menu the user is looking at survives until it
        // closes.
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
    return {Kind::Action, std::move(id), std::move(label), enabled, false, {}};
}

MenuItem MenuItem::check(std::string id, std::string label, bool checked) {
    return {Kind::Check, std::move(id), std::move(label), true, checked, {}};
}

MenuItem MenuItem::separator() { return {Kind::Separator, {}, {}, true, false, {}}; }

MenuItem MenuItem::submenu(std::string label, std::vector<MenuItem> children) {
    return {Kind::Submenu, {}, std::move(label), true, false, std::move(children)};
}

std::string fit_tray_tooltip(std::string_view text) {
    // Counted in UTF-16 units, the way QString::size counts.
    constexpr qsizetype most = 127;
    QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Short enough: the original UTF-8 bytes are returned unchanged.
    if (whole.size() <= most) return std::string(text);
    // One unit is kept free for the ellipsis, giving 126 + 1 = 127. If unit 125 is a high
    // surrogate, keep drops to 125 and the result is 126 units long.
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
    // set_menu informs the observer before the tooltip is set, so its first report carries an
    // empty tooltip.
    auto tray = std::make_unique<QtTrayIcon>(icon, std::move(on_menu), std::move(on_icon), std::move(observer));
    tray->set_menu(menu);
    tray->set_tooltip(tooltip);
    // The icon is shown only after the menu and tooltip are in place, so it never appears without
    // them.
    tray->show();
    return Created(std::move(tray));
}

}  // namespace quendrel
