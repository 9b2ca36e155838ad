/*
 * Checks the tray menu model and the tooltip built from programs, their config sets, the
 * active-set state and hotkey conflicts. The menu is a flat list: a disabled title, then settings,
 * help and about, a separator, and a disabled "Configs" heading. After that comes one submenu per
 * program, or a single set-up item when there are none, then a separator and quit. Items carry ids
 * the host dispatches on, and set items use activate ids. The tooltip is capped in UTF-16 units.
 */
#include "tray/tray_menu.h"

#include <gtest/gtest.h>

#include "base/ui_language.h"
#include "support/case_name.h"
#include "tray/tray_fixtures.h"

namespace quendrel {
namespace {

using testing::make_program;
using testing::make_set;

class TrayMenu : public ::testing::Test {};

// Separators become "-" so a whole menu compares as one list of strings.
std::vector<std::string> labels(const MenuModel& menu) {
    std::vector<std::string> result;
    for (const MenuItem& item : menu) result.push_back(item.kind == MenuItem::Kind::Separator ? "-" : item.label);
    return result;
}

TEST_F(TrayMenu, WithoutProgramsOffersToSetUp) {
    const MenuModel menu = build_tray_menu(UiLanguage::English, {}, State{}, {});
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Quendrel", "Open settings", "Help", "About Quendrel", "-",
                                                       "Configs", "No programs yet – set up now …", "-", "Quit"}));
    EXPECT_FALSE(menu[0].enabled);
    EXPECT_FALSE(menu[5].enabled);
    // The set-up placeholder and "Open settings" share the "open" id, so both open the settings.
    EXPECT_EQ(menu[6].id, "open");
    EXPECT_EQ(menu[1].id, "open");
    EXPECT_EQ(menu[2].id, "help");
    EXPECT_EQ(menu[3].id, "about");
    EXPECT_EQ(menu[8].id, "quit");
    // The title lines must not trigger anything when a host dispatches them anyway.
    EXPECT_NE(menu[0].id, menu[5].id);
    for (const char* handled : {"open", "help", "about", "quit"}) {
        EXPECT_NE(menu[0].id, handled);
        EXPECT_NE(menu[5].id, handled);
    }
}

TEST_F(TrayMenu, GermanLabels) {
    EXPECT_EQ(labels(build_tray_menu(UiLanguage::German, {}, State{}, {})),
              (std::vector<std::string>{"Quendrel", "Einstellungen öffnen", "Hilfe", "Über Quendrel", "-", "Configs",
                                        "Noch keine Programme – jetzt einrichten …", "-", "Beenden"}));
}

TEST_F(TrayMenu, OneSubmenuPerProgramWithTheActiveSetChecked) {
    const std::vector<Program> programs = {
        make_program(1, "Tom & Jerry", {make_set(2, "Default"), make_set(3, "Fast & Loud")}),
        make_program(4, "Editor", {make_set(5, "Default"), make_set(6, "Dark")})};
    State state;
    state.active[1] = 3;
    const MenuModel menu = build_tray_menu(UiLanguage::English, programs, state, {});
    // Six fixed items, two program submenus, a separator and quit make ten.
    ASSERT_EQ(menu.size(), 10u);
    const MenuItem& tom = menu[6];
    EXPECT_EQ(tom.kind, MenuItem::Kind::Submenu);
    EXPECT_EQ(tom.label, "Tom & Jerry  (Fast & Loud)");  // plain: each host marks its own way
    ASSERT_EQ(tom.children.size(), 2u);
    EXPECT_EQ(tom.children[0].kind, MenuItem::Kind::Check);
    EXPECT_EQ(tom.children[0].label, "Default");
    EXPECT_EQ(tom.children[0].id, "activate:1:2");
    EXPECT_FALSE(tom.children[0].checked);
    EXPECT_EQ(tom.children[1].label, "Fast & Loud");
    EXPECT_EQ(tom.children[1].id, "activate:1:3");
    EXPECT_TRUE(tom.children[1].checked);
    EXPECT_TRUE(tom.children[1].enabled);
    // Program 4 has no entry in state.active, so its first set counts as active and is checked.
    EXPECT_EQ(menu[7].label, "Editor  (Default)");
    EXPECT_TRUE(menu[7].children[0].checked);
    EXPECT_EQ(menu[8].kind, MenuItem::Kind::Separator);
}

struct LabelCase {
    const char* name;
    std::optional<std::string> hotkey;
    bool conflict;
    bool english;
    std::string shortcut;
    bool keys;  // the working keys go with it
};

class SetLabel : public ::testing::TestWithParam<LabelCase> {};

// Index 6 is the first program's submenu and children[1] is its set "S"; the label stays the bare
// set name while the hotkey goes to the shortcut column.
TEST_P(SetLabel, ShowsHotkeyAndConflict) {
    const LabelCase& c = GetParam();
    const std::vector<Program> programs = {make_program(1, "P", {make_set(2, "Default"), make_set(3, "S", c.hotkey)})};
    HotkeyConflicts conflicts;
    if (c.conflict) conflicts[3] = {HotkeyConflict::Reason::HeldByAnotherProgram, c.hotkey.value_or("")};
    const UiLanguage language = c.english ? UiLanguage::English : UiLanguage::German;
    const MenuItem item = build_tray_menu(language, programs, State{}, conflicts)[6].children[1];
    EXPECT_EQ(item.label, "S");
    EXPECT_EQ(item.shortcut, c.shortcut);
    EXPECT_EQ(item.keys.has_value(), c.keys);
}

// The shortcut shows the hotkey with its modifiers in the UI language, plus " (in use)" or "
// (belegt)" when it has a conflict; keys is set only for a hotkey without a conflict. A conflict
// entry for a set with no hotkey is ignored, and unparsable text is still shown as written.
INSTANTIATE_TEST_SUITE_P(
    Table, SetLabel,
    ::testing::Values(LabelCase{"no_hotkey", std::nullopt, false, true, "", false},
                      LabelCase{"no_hotkey_even_with_a_conflict_entry", std::nullopt, true, true, "", false},
                      LabelCase{"hotkey_in_shortcut_column", "Strg+Umschalt+K", false, true, "Ctrl+Shift+K", true},
                      LabelCase{"hotkey_german", "Strg+Umschalt+K", false, false, "Strg+Umschalt+K", true},
                      LabelCase{"hotkey_in_use", "Strg+K", true, true, "Ctrl+K (in use)", false},
                      LabelCase{"hotkey_in_use_german", "Strg+K", true, false, "Strg+K (belegt)", false},
                      LabelCase{"unparsable_hotkey_shows_as_written", "Strg+Esc", true, true, "Ctrl+Esc (in use)",
                                false}),
    testing::case_name);

// Program 1 shows set 3 from state, Editor falls back to its first set, and a program with no sets
// gets no line.
TEST_F(TrayMenu, TooltipListsTheActiveSetOfEveryProgram) {
    const std::vector<Program> programs = {make_program(1, "Game", {make_set(2, "Default"), make_set(3, "Fast")}),
                                           make_program(4, "Editor", {make_set(5, "Default")}),
                                           make_program(6, "Broken", {})};
    State state;
    state.active[1] = 3;
    EXPECT_EQ(tray_tooltip_text(programs, state), "Quendrel\nGame: Fast\nEditor: Default");
}

std::string repeat(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// "Quendrel\n" + name + ": " + set, where the set name is filled up to the wanted length in UTF-16 units.
struct TooltipCase {
    const char* name;
    std::string set_name;
    std::string expected_tail;  // after "Quendrel\nP: "
};

class TooltipLength : public ::testing::TestWithParam<TooltipCase> {};

constexpr std::size_t prefix_units = 12;  // "Quendrel\nP: "
const std::string emoji = "\U0001F600";   // two UTF-16 units
const std::string ellipsis = "\u2026";

TEST_P(TooltipLength, IsCutByUtf16Units) {
    const std::vector<Program> programs = {make_program(1, "P", {make_set(2, GetParam().set_name)})};
    EXPECT_EQ(tray_tooltip_text(programs, State{}), "Quendrel\nP: " + GetParam().expected_tail);
}

// The limit is 127 UTF-16 units; a longer text is cut to 126 units and given the one-unit
// ellipsis. With the 12-unit prefix, 116 "a"s make 128 units, so 114 of them remain. A surrogate
// pair is never split: after 113 "a"s the emoji fills units 126 and 127 and is dropped whole
// before the ellipsis, while after 112 "a"s it ends at unit 126 and is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, TooltipLength,
    ::testing::Values(
        TooltipCase{"exactly_127_units_stay_whole", repeat("a", 127 - prefix_units), repeat("a", 127 - prefix_units)},
        TooltipCase{"128_units_keep_126_and_ellipsis", repeat("a", 128 - prefix_units),
                    repeat("a", 126 - prefix_units) + ellipsis},
        TooltipCase{"umlauts_count_one_unit", repeat("\u00e4", 127 - prefix_units),
                    repeat("\u00e4", 127 - prefix_units)},
        TooltipCase{"pair_ending_at_127_stays", repeat("a", 125 - prefix_units) + emoji,
                    repeat("a", 125 - prefix_units) + emoji},
        TooltipCase{"pair_crossing_126_is_left_out_whole", repeat("a", 125 - prefix_units) + emoji + "b",
                    repeat("a", 125 - prefix_units) + ellipsis},
        TooltipCase{"pair_ending_at_126_is_kept", repeat("a", 124 - prefix_units) + emoji + "bc",
                    repeat("a", 124 - prefix_units) + emoji + ellipsis}),
    testing::case_name);

}  // namespace
}  // namespace quendrel
