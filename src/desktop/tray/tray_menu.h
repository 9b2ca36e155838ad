#pragma once
// What the tray shows: the menu (settings, help, about, one submenu per program, quit) and the
// tooltip listing the active set of every program. Both are rebuilt whole after every change.

#include <string>
#include <vector>

#include "model/records.h"
#include "platform/tray_icon.h"
#include "tray/hotkey_registration.h"

namespace quendrel {

MenuModel build_tray_menu(UiLanguage language, const std::vector<Program>& programs, const State& state,
                          const HotkeyConflicts& conflicts);

// "Quendrel" and a line "program: active set" per program, fitted to the notification area.
std::string tray_tooltip_text(const std::vector<Program>& programs, const State& state);

void update_tray(UiLanguage language, TrayIcon& tray, const std::vector<Program>& programs, const State& state,
                 const HotkeyConflicts& conflicts);

}  // namespace quendrel
