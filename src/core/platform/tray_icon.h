#pragma once
// The notification-area icon with its menu, built from a plain menu model.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/ui_language.h"
#include "platform/global_hotkeys.h"

class QIcon;

namespace quendrel {

// One entry of a menu. Texts are plain: every character shows as it is, on every kind of tray host.
struct MenuItem {
    enum class Kind { Action, Check, Separator, Submenu };

    Kind kind = Kind::Action;
    std::string id;     // reported when chosen; not used for separators and submenus
    std::string label;
    bool enabled = true;
    bool checked = false;              // check items only
    std::vector<MenuItem> children;    // submenus only
    std::string shortcut;              // shown in the menu's shortcut column (a hotkey, perhaps with a note)
    // The keys `shortcut` names, when they work: hosts that draw the keys themselves are given these.
    std::optional<HotkeyCombination> keys;

    static MenuItem action(std::string id, std::string label, bool enabled = true);
    static MenuItem check(std::string id, std::string label, bool checked);
    static MenuItem separator();
    static MenuItem submenu(std::string label, std::vector<MenuItem> children);
};

using MenuModel = std::vector<MenuItem>;

enum class TrayIconEvent {
    // A double click with the left button; on hosts that report no double clicks (StatusNotifierItem
    // hosts) a single left click, since there it is the only way to ask for the window.
    OpenGesture,
    // Any other click on the icon.
    OtherClick,
};

// At most 127 UTF-16 units: a longer text keeps whole characters up to 126 units and ends in "…".
std::string fit_tray_tooltip(std::string_view text);

// Sees the tooltip and menu of the tray icon after every change. Nothing observes in the program
// users run; a test build of it writes them down for end-to-end tests.
using TrayObserver = std::function<void(std::string_view tooltip, const MenuModel& menu)>;

class TrayIcon {
public:
    using MenuCallback = std::function<void(const std::string& id)>;
    using IconCallback = std::function<void(TrayIconEvent event)>;

    // Needs a QApplication. Fails with a text in `language` when no notification area is available.
    // The callbacks run on the UI thread; `observer`, when given, from the first menu on.
    static Result<std::unique_ptr<TrayIcon>> create(UiLanguage language, const QIcon& icon, std::string_view tooltip,
                                                     const MenuModel& menu, MenuCallback on_menu, IconCallback on_icon,
                                                     TrayObserver observer = {});
    virtual ~TrayIcon() = default;

    // Replaces the whole menu; a menu that is open stays until it closes.
    virtual void set_menu(const MenuModel& menu) = 0;
    // Sets the tooltip, fitted by fit_tray_tooltip.
    virtual void set_tooltip(std::string_view tooltip) = 0;
};

}  // namespace quendrel
