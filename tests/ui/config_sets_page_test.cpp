/*
 * Tests the config-sets page of the settings window. Each test opens a WindowUnderTest, loads the
 * "programs" fixture through show_sets, and then drives the SettingsWindow through its setters. It
 * then checks which named items exist, their geometry, texts and colours, and which signals clicks
 * emit. Parameterised suites cover the hotkey editor's states, long hotkeys at several window
 * sizes, and the conditions of the mapping area. Each change is followed by ui.settle() before
 * anything is read, so the checks see the updated scene.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ui/window_fixtures.h"
#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

// Fills the "programs" fixture in English or German and clears the hotkey, so every test starts
// with no keys set.
void show_sets(WindowUnderTest& ui, bool english = true) {
    ASSERT_TRUE(fill_fixture(ui.window(), "programs", english));
    ui.window().set_hotkey_keys({});
    ui.settle();
}

// Presence by object name; find yields null for an absent item.
bool exists(WindowUnderTest& ui, const char* name) { return ui.find(name) != nullptr; }

// One hotkey editor state as input, together with the parts and button it should show.
struct EditorCase {
    const char* name;
    bool recording;
    std::vector<std::string> keys;
    QString message;
    // What is shown.
    bool prompt, placeholder, chips, remove, capture_hint, warning;
    QString button;
    // The glyph is compared as a one-character string against the button's glyph property.
    char16_t glyph;
};

// Makes gtest name each parameter by its case name instead of dumping bytes.
void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.name; }

class HotkeyEditorStates : public testing::TestWithParam<EditorCase> {};

TEST_P(HotkeyEditorStates, ShowExactlyTheirParts) {
    const EditorCase& c = GetParam();
    WindowUnderTest ui;
    show_sets(ui);
    // Keys, then the recording flag, then the message are applied before a single settle.
    ui.window().set_hotkey_keys(c.keys);
    ui.window().set_hotkey_recording(c.recording);
    ui.window().set_hotkey_message(c.message);
    ui.settle();
    EXPECT_EQ(exists(ui, "hotkeyRecordingPrompt"), c.prompt);
    EXPECT_EQ(exists(ui, "noHotkeyPlaceholder"), c.placeholder);
    EXPECT_EQ(exists(ui, "keyCapChips"), c.chips);
    EXPECT_EQ(exists(ui, "removeHotkeyButton"), c.remove);
    EXPECT_EQ(exists(ui, "hotkeyCaptureHint"), c.capture_hint);
    EXPECT_EQ(exists(ui, "hotkeyWarning"), c.warning);
    QQuickItem* button = ui.item("hotkeyRecordButton");
    EXPECT_EQ(button->property("label").toString(), c.button);
    EXPECT_EQ(button->property("glyph").toString(), QString(QChar(c.glyph)));
    QQuickItem* box = ui.item("hotkeyEditor");
    // The border is 2 px while recording and 1 px otherwise.
    EXPECT_EQ(box->property("border").value<QObject*>()->property("width").toInt(), c.recording ? 2 : 1);
    // The base height is 7 + 28 + 7 = 42. A shown capture hint or warning each adds 6 plus its own
    // height, so a 16 px warning alone would give 42 + 22 = 64.
    double expected = 7 + 28 + 7;
    if (c.capture_hint) expected += 6 + ui.item("hotkeyCaptureHint")->height();
    if (c.warning) expected += 6 + ui.item("hotkeyWarning")->height();
    EXPECT_EQ(box->height(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    States, HotkeyEditorStates,
    testing::Values(EditorCase{"none", false, {}, "", false, true, false, false, false, false, "Record", 0xE765},
                    EditorCase{"set", false, {"Ctrl", "K"}, "", false, false, true, true, false, false, "Change", 0xE765},
                    EditorCase{"recording", true, {"Ctrl", "K"}, "", true, false, false, false, true, false, "Cancel", 0xE711},
                    EditorCase{"recording without", true, {}, "", true, false, false, false, true, false, "Cancel", 0xE711},
                    EditorCase{"warning", false, {"Ctrl", "K"}, "Hotkey Ctrl+K is in use.", false, false, true, true, false, true, "Change", 0xE765},
                    EditorCase{"both", true, {"Ctrl", "K"}, "Hotkey Ctrl+K is in use.", true, false, false, false, true, true, "Cancel", 0xE711}));

TEST(HotkeyEditor, ShowsOneCapPerKeyJoinedByPlusSigns) {
    WindowUnderTest ui;
    // German keys, to check that longer words widen their caps.
    show_sets(ui, false);
    ui.window().set_hotkey_keys({"Strg", "Umschalt", "K"});
    ui.settle();
    QQuickItem* chips = ui.item("keyCapChips");
    QStringList texts;
    for (QQuickItem* cap : find_all(chips, "keyCapText")) texts << text_of(cap);
    EXPECT_EQ(texts, (QStringList{"Strg", "Umschalt", "K"}));
    EXPECT_EQ(find_all(chips, "keyCapSeparator").size(), 2);
    const QList<QQuickItem*> caps = find_all(chips, "keyCap");
    ASSERT_EQ(caps.size(), 3);
    QQuickItem* shift = caps[1];
    // A cap's width is its text's implicit width plus 12.
    EXPECT_EQ(shift->width(), ui.item("keyCapText", shift)->implicitWidth() + 12);
    // A single-letter cap is a 23 × 23 square.
    EXPECT_EQ(caps[2]->width(), 23);
    EXPECT_EQ(caps[2]->height(), 23);
    // The separators stand between the caps, 4 px from each.
    const QRectF plus = scene_rect(find_all(chips, "keyCapSeparator")[0]);
    EXPECT_EQ(plus.left() - scene_rect(caps[0]).right(), 4);
    EXPECT_EQ(scene_rect(caps[1]).left() - plus.right(), 4);

    // Separators number one less than the keys, so a single key has none.
    ui.window().set_hotkey_keys({"F5"});
    ui.settle();
    EXPECT_EQ(find_all(ui.item("keyCapChips"), "keyCap").size(), 1);
    EXPECT_EQ(find_all(ui.item("keyCapChips"), "keyCapSeparator").size(), 0);
}

// One window width, one language and one key list for the long-hotkey layout checks.
struct LongHotkeyCase {
    int width;
    bool english;
    std::vector<std::string> keys;
};

void PrintTo(const LongHotkeyCase& c, std::ostream* os) {
    *os << c.width << (c.english ? " en" : " de") << " " << c.keys.size() << " keys";
}

class LongHotkey : public testing::TestWithParam<LongHotkeyCase> {};

// Down to the window's smallest size every cap and "+" stands whole in the key area, clear of the
// buttons and of each other, and the box grows around a second line of caps instead of letting the
// file mapping below run into it.
TEST_P(LongHotkey, KeepsEveryCapInSightBesideTheButtons) {
    const LongHotkeyCase& c = GetParam();
    // Each case sets its own width, with the height fixed at 560.
    WindowUnderTest ui(c.width, 560);
    show_sets(ui, c.english);
    ui.window().set_hotkey_keys(c.keys);
    ui.settle();
    const QRectF area = scene_rect(ui.item("hotkeyKeyArea"));
    const QRectF record = scene_rect(ui.item("hotkeyRecordButton"));
    const QRectF remove = scene_rect(ui.item("removeHotkeyButton"));
    const QRectF editor = scene_rect(ui.item("hotkeyEditor"));
    // The checked layout is the one with a hotkey set, where the button reads "Change" or
    // "Ändern".
    EXPECT_EQ(ui.item("hotkeyRecordButton")->property("label").toString(), c.english ? "Change" : "Ändern");
    // Gaps of at least 8 px separate the key area, the record button and the remove button. At
    // least 10 px must remain at the editor's right edge.
    EXPECT_LE(area.right() + 8, record.left());
    EXPECT_LE(record.right() + 8, remove.left());
    EXPECT_LE(remove.right(), editor.right() - 10);
    QList<QRectF> shown;
    QStringList texts;
    // Caps and separators are gathered into one list, so no item of either kind may overlap any
    // other.
    for (const char* name : {"keyCap", "keyCapSeparator"}) {
        for (QQuickItem* item : find_all(ui.item("keyCapChips"), name)) shown.append(scene_rect(item));
    }
    for (QQuickItem* cap : find_all(ui.item("keyCapChips"), "keyCapText")) texts << text_of(cap);
    EXPECT_EQ(texts.size(), static_cast<qsizetype>(c.keys.size()));
    double lowest = area.top();
    // Each rectangle stays within the key area's sides and below its top, and is checked against
    // every earlier one. With n items that makes n(n−1)/2 pair checks.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_GE(shown[i].left(), area.left()) << i;
        EXPECT_LE(shown[i].right(), area.right()) << i;
        EXPECT_GE(shown[i].top(), area.top()) << i;
        for (qsizetype j = 0; j < i; ++j) EXPECT_FALSE(shown[i].intersects(shown[j])) << i << " " << j;
        lowest = std::max(lowest, shown[i].bottom());
    }
    // The lowest cap keeps the box's 7 px bottom padding, so a second line makes the box grow.
    EXPECT_LE(lowest, editor.bottom() - 7);
    // The editor must end above the file mapping heading instead of running into it.
    EXPECT_LE(editor.bottom(), scene_rect(ui.item("mappingHeading")).top());
    // The buttons stay beside the first line.
    EXPECT_EQ(record.top(), area.top());
    EXPECT_EQ(remove.top(), area.top());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LongHotkey,
    testing::Values(LongHotkeyCase{880, true, {"Ctrl", "Shift", "Alt", "F12"}},
                    LongHotkeyCase{880, false, {"Strg", "Umschalt", "Alt", "F12"}},
                    LongHotkeyCase{880, false, {"Strg", "Umschalt", "Alt", "Win", "Num9"}},
                    LongHotkeyCase{1040, true, {"Ctrl", "Shift", "Alt", "Win", "F12"}}));

// Where the caps fit beside the buttons they stay in one line, and the box keeps its height.
TEST(HotkeyEditor, CapsThatFitStayInOneLine) {
    WindowUnderTest ui(880, 560);
    show_sets(ui, false);
    ui.window().set_hotkey_keys({"Strg", "Alt", "K"});
    ui.settle();
    const double top = scene_rect(ui.item("hotkeyKeyArea")).top();
    // Every cap sits 2.5 px below the key area's top. The box keeps the one-line height of 42 that
    // the state cases expect without hint or warning.
    for (QQuickItem* cap : find_all(ui.item("keyCapChips"), "keyCap")) EXPECT_EQ(scene_rect(cap).top(), top + 2.5);
    EXPECT_EQ(ui.item("hotkeyEditor")->height(), 7 + 28 + 7);
}

TEST(HotkeyEditor, TheRecordButtonStartsOrCancelsByTheRecordingStateAndRemoveClears) {
    WindowUnderTest ui;
    show_sets(ui);
    ui.window().set_hotkey_keys({"Ctrl", "K"});
    ui.settle();
    QSignalSpy started(&ui.window(), &SettingsWindow::start_hotkey_capture);
    QSignalSpy cancelled(&ui.window(), &SettingsWindow::cancel_hotkey_capture);
    QSignalSpy cleared(&ui.window(), &SettingsWindow::clear_hotkey);
    // Not recording, so the record button starts a capture.
    ui.click(ui.item("hotkeyRecordButton"));
    EXPECT_EQ(started.count(), 1);
    ui.click(ui.item("removeHotkeyButton"));
    EXPECT_EQ(cleared.count(), 1);
    ui.window().set_hotkey_recording(true);
    ui.settle();
    // While recording, the same button cancels and must not start a second capture.
    ui.click(ui.item("hotkeyRecordButton"));
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(started.count(), 1);
}

TEST(HotkeyEditor, RemovingTheButtonUnderThePointerGivesUpItsHint) {
    WindowUnderTest ui;
    show_sets(ui);
    ui.window().set_hotkey_keys({"Ctrl", "K"});
    ui.settle();
    // Hovering the remove button sets its hint first, so the check below shows the hint being
    // dropped.
    ui.hover(ui.item("removeHotkeyButton"));
    EXPECT_EQ(ui.hover_hint().text(), "Remove hotkey");
    ui.window().set_hotkey_keys({});
    ui.settle();
    EXPECT_FALSE(exists(ui, "removeHotkeyButton"));
    // The button vanished from under the pointer, and its hint went with it.
    EXPECT_EQ(ui.hover_hint().text(), "");
}

TEST(SetDetailHeader, ShowsTheSetsStateAndOffersDeleteOnlyForSetsOtherThanTheDefault) {
    WindowUnderTest ui;
    show_sets(ui);
    QQuickItem* badge = ui.item("setStateBadge");
    QQuickItem* menu = ui.item("setActionsMenu");
    EXPECT_EQ(text_of(ui.item("selectedSetName")), "Night mode");
    EXPECT_EQ(text_of(badge), "Active");
    // Kind 1 is the badge's success look for an active set; kind 0 below is neutral.
    EXPECT_EQ(badge->property("kind").toInt(), 1);
    EXPECT_EQ(menu->property("entries").toStringList(), (QStringList{"Duplicate set", "Delete set"}));
    EXPECT_EQ(menu->property("destructive_index").toInt(), 1);

    ui.window().set_selected_set_name("Default");
    ui.window().set_selected_set_active(false);
    ui.window().set_selected_set_is_default(true);
    // Switched to German too, so the tooltip and entries are checked in the second language.
    ui.window().set_ui_english(false);
    ui.settle();
    EXPECT_EQ(text_of(badge), "Nicht aktiv");
    EXPECT_EQ(badge->property("kind").toInt(), 0);
    EXPECT_EQ(menu->property("entries").toStringList(), QStringList{"Set duplizieren"});
    // A destructive_index of -1 marks no entry as destructive, matching the single duplicate
    // entry.
    EXPECT_EQ(menu->property("destructive_index").toInt(), -1);
    EXPECT_EQ(menu->property("tooltip").toString(), "Set duplizieren oder löschen");
}

TEST(ConfigSetsPage, ButtonsAndMenuInvokeTheirCallbacks) {
    WindowUnderTest ui;
    show_sets(ui);
    QSignalSpy created(&ui.window(), &SettingsWindow::new_set);
    QSignalSpy edited(&ui.window(), &SettingsWindow::edit_set);
    QSignalSpy actions(&ui.window(), &SettingsWindow::set_menu_action);
    ui.click(ui.item("newSetButton"));
    ui.click(ui.item("editSetButton"));
    // Clicked twice, to check that each click emits once.
    ui.click(ui.item("editSetButton"));
    QQuickItem* menu = ui.item("setActionsMenu");
    // The activated signal is emitted directly on the menu, without opening its popup. The indices
    // must arrive in call order.
    QMetaObject::invokeMethod(menu, "activated", Q_ARG(int, 1));
    QMetaObject::invokeMethod(menu, "activated", Q_ARG(int, 0));
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(edited.count(), 2);
    ASSERT_EQ(actions.count(), 2);
    EXPECT_EQ(actions[0][0].toInt(), 1);
    EXPECT_EQ(actions[1][0].toInt(), 0);
}

TEST(ConfigSetsPage, HintsOfNewAndTheMenuButNotOfEdit) {
    WindowUnderTest ui;
    show_sets(ui);
    ui.hover(ui.item("newSetButton"));
    EXPECT_EQ(ui.hover_hint().text(), "Create new config set");
    ui.hover(ui.item("setActionsMenu"));
    EXPECT_EQ(ui.hover_hint().text(), "Duplicate or delete set");
    // A hint planted by hand; hovering the edit button must neither replace nor clear it.
    ui.hover_hint().set_text("another control's hint");
    ui.hover(ui.item("editSetButton"));
    EXPECT_EQ(ui.hover_hint().text(), "another control's hint");
}

QQuickItem* set_row(WindowUnderTest& ui, int index) {
    for (QQuickItem* row : find_all(ui.item("configSetList"), "configSetRow")) {
        // Rows are matched by their index property, not by their order among the children.
        if (row->property("index").toInt() == index) return row;
    }
    // Reports the failure and returns null, so the caller's next use stops the test.
    ADD_FAILURE() << "no set row " << index;
    return nullptr;
}

TEST(ConfigSetList, RowsShowMarksHotkeysAndTheSelectionAndAClickOnThePillSelects) {
    WindowUnderTest ui;
    show_sets(ui);
    QQuickItem* plain = set_row(ui, 0);
    QQuickItem* active = set_row(ui, 1);
    QQuickItem* in_use = set_row(ui, 2);
    // The active row is 56 px high against 44 for a plain one, and every row is 232 px wide.
    EXPECT_EQ(plain->height(), 44);
    EXPECT_EQ(active->height(), 56);
    EXPECT_EQ(plain->width(), 232);
    EXPECT_EQ(ui.find("setHotkey", plain), nullptr);
    EXPECT_NE(ui.find("inactiveMark", plain), nullptr);
    EXPECT_NE(ui.find("activeMark", active), nullptr);
    EXPECT_EQ(text_of(ui.item("badgeText", ui.item("activeSetBadge", active))), "Active");
    EXPECT_EQ(ui.find("activeSetBadge", in_use), nullptr);
    // Row 2's hotkey shows in the danger colour, while the active row's hotkey shows muted.
    EXPECT_EQ(colour_of(ui.item("setHotkey", in_use)), ui.theme().danger());
    EXPECT_EQ(colour_of(ui.item("setHotkey", active)), ui.theme().muted_foreground());
    EXPECT_EQ(ui.item("setSelectionBar", active)->height(), 36);
    EXPECT_EQ(ui.item("setSelectionBar", plain)->height(), 0);
    // The selected row's pill is the accent colour at 15% alpha.
    EXPECT_EQ(colour_of(ui.item("setRowPill", active)), ui.theme().alpha(ui.theme().accent(), 0.15));

    QSignalSpy selected(&ui.window(), &SettingsWindow::select_set);
    ui.click(ui.item("setRowPill", in_use));
    // The clicks off the pill must not select, so only the pill click counts.
    ui.click(in_use, QPointF(3, 20));   // the margin beside the pill
    ui.click(in_use, QPointF(100, 1));  // the gap above it
    ASSERT_EQ(selected.count(), 1);
    // The single selection carries index 2, the row whose pill was clicked.
    EXPECT_EQ(selected[0][0].toInt(), 2);
}

TEST(ConfigSetList, NeverScrollsByItselfToTheSelection) {
    WindowUnderTest ui(880, 560);
    show_sets(ui);
    std::vector<SetRow> many;
    // Thirty rows, only the first active, are more than a 560 px high window shows.
    for (int i = 0; i < 30; ++i) many.push_back({"", "Set " + std::to_string(i), i == 0, false});
    ui.window().set_config_sets(many);
    ui.window().set_selected_set_index(29);
    ui.settle();
    QQuickItem* list = ui.item("configSetList");
    // Selecting the last row did not scroll the list.
    EXPECT_EQ(list->property("contentY").toDouble(), 0);
    // A scroll made by hand, which a new selection and a replaced list must both leave alone.
    list->setProperty("contentY", 300);
    ui.window().set_selected_set_index(0);
    many[3].name = "Renamed";
    ui.window().set_config_sets(many);
    ui.settle();
    EXPECT_EQ(list->property("contentY").toDouble(), 300);
}

// Number of mapping rows and the selected set's flags, with whether the empty hint, table and
// activate bar should show.
struct MappingCase {
    int rows;
    bool selected_active, selected_default;
    bool hint, table, bar;
};

void PrintTo(const MappingCase& c, std::ostream* os) {
    *os << c.rows << " rows" << (c.selected_active ? " active" : "") << (c.selected_default ? " default" : "");
}

class MappingArea : public testing::TestWithParam<MappingCase> {};

TEST_P(MappingArea, HostsHintOrTableAndTheBarUnlessTheActiveDefaultSetIsShown) {
    const MappingCase& c = GetParam();
    WindowUnderTest ui;
    show_sets(ui);
    // The sample rows are cut to the case's count; 0 leaves an empty mapping.
    auto rows = sample_mapping();
    rows.resize(static_cast<std::size_t>(c.rows));
    ui.window().set_mapping_rows(rows);
    ui.window().set_selected_set_active(c.selected_active);
    ui.window().set_selected_set_is_default(c.selected_default);
    ui.settle();
    EXPECT_EQ(exists(ui, "mappingEmptyHint"), c.hint);
    EXPECT_EQ(exists(ui, "fileMappingTable"), c.table);
    EXPECT_EQ(exists(ui, "mappingSeparator"), c.bar);
    EXPECT_EQ(exists(ui, "activateSetBar"), c.bar);
    // Whichever of hint and table is there takes the height down to the foot of the card.
    QQuickItem* filler = ui.item(c.table ? "fileMappingTable" : "mappingEmptyHint");
    const QRectF card = scene_rect(ui.item("setDetailColumn"));
    // With the bar, the filler ends 10 px above the separator; without it, 14 px above the card's
    // bottom.
    const double foot = c.bar ? scene_rect(ui.item("mappingSeparator")).top() - 10 : card.bottom() - 14;
    EXPECT_EQ(scene_rect(filler).bottom(), foot);
    // Side margins of 16 px give a width of the card's width minus 32.
    EXPECT_EQ(scene_rect(filler).left(), card.left() + 16);
    EXPECT_EQ(filler->width(), card.width() - 32);
    if (c.bar) { EXPECT_EQ(ui.item("mappingSeparator")->height(), 1); }
}

INSTANTIATE_TEST_SUITE_P(Conditions, MappingArea,
                         testing::Values(MappingCase{0, true, true, true, false, false},
                                         MappingCase{0, false, false, true, false, true},
                                         MappingCase{4, false, true, false, true, true},
                                         MappingCase{4, true, false, false, true, true},
                                         MappingCase{1, true, true, false, true, false}));

TEST(ConfigSetsPage, TheSetListKeepsItsWidthAndTheDetailCardTakesTheRest) {
    for (const int width : {880, 1400}) {
        WindowUnderTest ui(width, 700);
        show_sets(ui);
        const QRectF page = scene_rect(ui.item("configSetsPage"));
        const QRectF list = scene_rect(ui.item("setListColumn"));
        const QRectF detail = scene_rect(ui.item("setDetailColumn"));
        // The list stays 232 px wide. The detail card starts 244 px in (232 plus a 12 px gap) and
        // reaches the page's right edge.
        EXPECT_EQ(list.width(), 232) << width;
        EXPECT_EQ(detail.left(), page.left() + 244) << width;
        EXPECT_EQ(detail.right(), page.right()) << width;
        // The page starts 215 px from the window's left, which is 197 + 18.
        EXPECT_EQ(page.left(), 197 + 18) << width;
        EXPECT_EQ(scene_rect(ui.item("setListHeader")).height(), 48) << width;
    }
}

TEST(ConfigSetsPage, LeavingTheTabAndComingBackRebuildsItFromTheWindow) {
    WindowUnderTest ui;
    show_sets(ui);
    QQuickItem* first = ui.item("configSetsPage");
    ui.click(ui.item("originalFilesTab"));
    // Leaving the tab destroys the page rather than hiding it.
    EXPECT_EQ(ui.find("configSetsPage"), nullptr);
    // These setters run while the page does not exist, so the new page must read them on creation.
    ui.window().set_selected_set_name("Racing");
    ui.window().set_selected_set_active(false);
    ui.window().set_hotkey_keys({"Alt", "R"});
    ui.window().set_mapping_summary("All entries stay original");
    ui.click(ui.item("configSetsTab"));
    QQuickItem* again = ui.item("configSetsPage");
    // A new page instance was built on return.
    EXPECT_NE(again, first);
    EXPECT_EQ(text_of(ui.item("selectedSetName")), "Racing");
    EXPECT_EQ(text_of(ui.item("setStateBadge")), "Inactive");
    EXPECT_EQ(find_all(ui.item("keyCapChips"), "keyCap").size(), 2);
    EXPECT_EQ(text_of(ui.item("mappingSummary")), "All entries stay original");
}

}  // namespace
}  // namespace quendrel::test
