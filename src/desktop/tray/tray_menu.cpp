/*
 * Builds the tray's menu model and tooltip from the program list and the state, anew on every
 * call. The menu holds the fixed actions and then one submenu per program. Each set in a submenu
 * is a check item with an activate id, its formatted hotkey and, when that hotkey parses and has
 * no conflict, the parsed key combination. update_tray hands the menu and then the tooltip to the
 * icon, both derived from the same programs and state.
 */
#include "tray/tray_menu.h"

#include "model/active_set.h"
#include "base/ui_language.h"
#include "model/find_by_id.h"
#include "tray/hotkey_text.h"
#include "tray/menu_ids.h"

namespace quendrel {
namespace {

// Null when the program's active set id, as derived from the state, matches none of its sets.
const ConfigSet* active_set(const Program& program, const State& state) {
    return find_by_id(program.sets, active_set_of(state, program));
}

// A conflicting hotkey keeps its text with a "(belegt)"/"(in use)" mark but gets no keys. A hotkey
// that fails to parse also shows its text without keys.
MenuItem set_item(UiLanguage language, const Program& program, const ConfigSet& set, bool active,
                  const HotkeyConflicts& conflicts) {
    MenuItem item = MenuItem::check(activate_item_id({program.id, set.id}), set.name, active);
    if (!set.hotkey) return item;
    item.shortcut = format_hotkey(language, *set.hotkey);
    if (conflicts.contains(set.id)) {
        item.shortcut += " " + bilingual(language, "(belegt)", "(in use)");
    } else if (const auto parsed = parse_hotkey(language, *set.hotkey)) {
        item.keys = hotkey_combination(parsed.value());
    }
    return item;
}

// The label always has the parentheses, so with no active set found it reads "Name  ()".
MenuItem program_submenu(UiLanguage language, const Program& program, const State& state,
                         const HotkeyConflicts& conflicts) {
    const ConfigSet* active = active_set(program, state);
    std::vector<MenuItem> entries;
    for (const ConfigSet& set : program.sets) {
        entries.push_back(set_item(language, program, set, active && active->id == set.id, conflicts));
    }
    const std::string label = program.name + "  (" + (active ? active->name : std::string()) + ")";
    return MenuItem::submenu(label, std::move(entries));
}

}  // namespace

MenuModel build_tray_menu(UiLanguage language, const std::vector<Program>& programs, const State& state,
                          const HotkeyConflicts& conflicts) {
    MenuModel menu;
    // The product name is not translated; only this heading and the Configs heading get false as
    // their third argument.
    menu.push_back(MenuItem::action(std::string(menu_id_title), "Quendrel", false));
    menu.push_back(
        MenuItem::action(std::string(menu_id_open), bilingual(language, "Einstellungen öffnen", "Open settings")));
    menu.push_back(MenuItem::action(std::string(menu_id_help), bilingual(language, "Hilfe", "Help")));
    menu.push_back(
        MenuItem::action(std::string(menu_id_about), bilingual(language, "Über Quendrel", "About Quendrel")));
    menu.push_back(MenuItem::separator());
    menu.push_back(MenuItem::action(std::string(menu_id_configs), "Configs", false));
    for (const Program& program : programs) menu.push_back(program_submenu(language, program, state, conflicts));
    // With no programs, the section gets an item with the settings id, so choosing it does the
    // same as "Open settings".
    if (programs.empty()) {
        menu.push_back(MenuItem::action(
            std::string(menu_id_open),
            bilingual(language, "Noch keine Programme – jetzt einrichten …", "No programs yet – set up now …")));
    }
    menu.push_back(MenuItem::separator());
    menu.push_back(MenuItem::action(std::string(menu_id_quit), bilingual(language, "Beenden", "Quit")));
    return menu;
}

// A program whose active set is not found adds no line; fit_tray_tooltip then fits the whole text.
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
