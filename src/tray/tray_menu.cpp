/*
 * Builds the tray's menu model and tooltip from the programs, the current state and the hotkey
 * conflicts, and update_tray hands both to the tray icon. The menu has fixed entries for the
 * title, settings, help and about, then one submenu per program, then Quit. Each submenu's check
 * items activate a set and mark the active one. active_set resolves a program's active set from
 * the state and may give null, which every caller allows for.
 */
#include "tray/tray_menu.h"

#include "model/active_set.h"
#include "base/ui_language.h"
#include "model/find_by_id.h"
#include "tray/hotkey_text.h"
#include "tray/menu_ids.h"
#include "tray/tray_text.h"

namespace quendrel {
namespace {

const ConfigSet* active_set(const Program& program, const State& state) {
    return find_by_id(program.sets, active_set_of(state, program));
}

std::string set_label(UiLanguage language, const ConfigSet& set, const HotkeyConflicts& conflicts) {
    std::string label = escape_menu_label(set.name);
    if (!set.hotkey) return label;
    // The tab puts the hotkey into the menu's shortcut column.
    label += "\t" + format_hotkey(language, *set.hotkey);
    // Any recorded conflict, including an unreadable hotkey, is marked the same way, after the
    // hotkey as format_hotkey spells it.
    if (conflicts.contains(set.id)) label += " " + bilingual(language, "(belegt)", "(in use)");
    return label;
}

MenuItem program_submenu(UiLanguage language, const Program& program, const State& state,
                         const HotkeyConflicts& conflicts) {
    const ConfigSet* active = active_set(program, state);
    std::vector<MenuItem> entries;
    for (const ConfigSet& set : program.sets) {
        // Only the active set's item is checked; with no active set, none is.
        entries.push_back(MenuItem::check(activate_item_id({program.id, set.id}), set_label(language, set, conflicts),
                                          active && active->id == set.id));
    }
    // Escaped after composing, so an "&" in the program or set name shows literally. With no
    // active set the label ends in empty parentheses, e.g. "Game  ()".
    const std::string label = program.name + "  (" + (active ? active->name : std::string()) + ")";
    return MenuItem::submenu(escape_menu_label(label), std::move(entries));
}

}  // namespace

MenuModel build_tray_menu(UiLanguage language, const std::vector<Program>& programs, const State& state,
                          const HotkeyConflicts& conflicts) {
    MenuModel menu;
    menu.push_back(MenuItem::action(std::string(menu_id_title), "Quendrel", false));
    menu.push_back(
        MenuItem::action(std::string(menu_id_open), bilingual(language, "Einstellungen öffnen", "Open settings")));
    menu.push_back(MenuItem::action(std::string(menu_id_help), bilingual(language, "Hilfe", "Help")));
    menu.push_back(
        MenuItem::action(std::string(menu_id_about), bilingual(language, "Über Quendrel", "About Quendrel")));
    menu.push_back(MenuItem::separator());
    menu.push_back(MenuItem::action(std::string(menu_id_configs), "Configs", false));
    for (const Program& program : programs) menu.push_back(program_submenu(language, program, state, conflicts));
    // With no programs the Configs heading would stand alone, so an entry that reuses the settings
    // id invites setting some up.
    if (programs.empty()) {
        menu.push_back(MenuItem::action(
            std::string(menu_id_open),
            bilingual(language, "Noch keine Programme – jetzt einrichten …", "No programs yet – set up now …")));
    }
    menu.push_back(MenuItem::separator());
    menu.push_back(MenuItem::action(std::string(menu_id_quit), bilingual(language, "Beenden", "Quit")));
    return menu;
}

// One line per program that has an active set, e.g. "Quendrel\nGame: Fast". Programs without one
// are left out, and the whole text goes through fit_tray_tooltip.
std::string tray_tooltip_text(const std::vector<Program>& programs, const State& state) {
    std::string text = "Quendrel";
    for (const Program& program : programs) {
        if (const ConfigSet* active = active_set(program, state)) text += "\n" + program.name + ": " + active->name;
    }
    return fit_tray_tooltip(text);
}

void update_tray(UiLanguage language, TrayIcon& tray, const std::vector<Program>& programs, const State& state,
                 const HotkeyConflicts& conflicts) {
    tray.set_menu(build_tray_menu(language, programs, state, conflicts));
    tray.set_tooltip(tray_tooltip_text(programs, state));
}

}  // namespace quendrel
