/*
 * Drives the set-editing dialog of SettingsWindow through WindowUnderTest. OpenSetDialog writes
 * the dialog's name, title, default flag and rows into the window, opens it and settles. Tests
 * then find items by objectName and act on them with keys, clicks, hovers and accessibility press
 * actions. QSignalSpy records the signals the window emits, and scene_rect gives item geometry for
 * layout checks. Parameter tables cover the ways to save or cancel, the body for each kind of set,
 * list height, card size, row states and row buttons. ui.settle() follows each change so the view
 * has caught up before any assertion.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QQuickItem>
#include <QSignalSpy>

#include "ui/window_fixtures.h"
#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

// Gives a row for a file in a fixed original folder; every other field keeps its default.
MappingRow file_row(const std::string& name) {
    MappingRow row;
    row.original_folder = "%HOME%/.app";
    row.original_file_name = name;
    return row;
}

// Names the files file-0.ini, file-1.ini and so on, so every row is distinct.
std::vector<MappingRow> file_rows(int count) {
    std::vector<MappingRow> rows;
    for (int i = 0; i < count; ++i) rows.push_back(file_row("file-" + std::to_string(i) + ".ini"));
    return rows;
}

class OpenSetDialog {
public:
    // By default the fixture uses the sample rows, a set that is not the default one, and a 1040
    // by 700 window.
    explicit OpenSetDialog(std::vector<MappingRow> rows = sample_set_dialog_rows(), bool is_default = false,
                           int width = 1040, int height = 700)
        : ui(width, height) {
        ui.window().set_default_set_name("Default");
        ui.window().set_set_dialog_title("Configset bearbeiten");
        ui.window().set_set_dialog_name("Night");
        ui.window().set_set_dialog_is_default(is_default);
        ui.window().set_set_dialog_rows(rows);
        // The dialog is opened only after all its properties are set, so it appears with them
        // already in place.
        ui.window().set_set_dialog_open(true);
        ui.settle();
    }
    // Rows are found by the objectName "setDialogRow" followed by the index.
    QQuickItem* row(int index) { return ui.item("setDialogRow" + QString::number(index)); }
    WindowUnderTest ui;
};

int border_width(const QQuickItem* item) {
    return item->property("border").value<QObject*>()->property("width").toInt();
}

// Triggers the press action through the accessibility interface, the path assistive tools take,
// instead of the pointer.
void press_by_accessibility(QQuickItem* button) {
    QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

TEST(SetDialog, OpensWithTheFocusInItsNameFieldWhichIsTheWindowProperty) {
    OpenSetDialog open;
    WindowUnderTest& ui = open.ui;
    QQuickItem* field = ui.item("setNameField");
    EXPECT_TRUE(field->hasActiveFocus());
    ui.type("!");
    // Typing appends to the text the controller set, and the result is written to the window
    // property.
    EXPECT_EQ(ui.window().set_dialog_name(), "Night!");
    ui.window().set_set_dialog_name("Day");
    ui.settle();
    EXPECT_EQ(text_of(field), "Day");

    // Closed and opened again: a fresh field, focused, showing what the controller set.
    ui.window().set_set_dialog_open(false);
    ui.settle();
    // Closing removes the dialog from the scene, so find returns nullptr.
    EXPECT_EQ(ui.find("setDialog"), nullptr);
    ui.window().set_set_dialog_name("Evening");
    ui.window().set_set_dialog_open(true);
    ui.settle();
    EXPECT_EQ(text_of(ui.item("setNameField")), "Evening");
    EXPECT_TRUE(ui.item("setNameField")->hasActiveFocus());
}

// What each way of saving or cancelling does, with the field focused or after a click beside it.
struct KeyOrClick {
    // Holds a key name, the objectName of an item to click, or "press " plus an objectName to
    // trigger through accessibility.
    const char* what;
    bool field_focused;
    // Gives the expected number of save_set_dialog and close_set_dialog emissions.
    int saves, closes;
};

void PrintTo(const KeyOrClick& c, std::ostream* os) { *os << c.what << (c.field_focused ? " in field" : " beside"); }

class SetDialogInput : public testing::TestWithParam<KeyOrClick> {};

TEST_P(SetDialogInput, SavesWithTheTextAsTypedOrCloses) {
    const KeyOrClick& c = GetParam();
    OpenSetDialog open;
    WindowUnderTest& ui = open.ui;
    // The spaces around the name show that the saved text is passed on as typed, not trimmed.
    ui.window().set_set_dialog_name(" Night ");
    ui.settle();
    // A click near the top-left corner of the window takes the focus away from the name field.
    if (!c.field_focused) ui.click_at(QPointF(4, 4));
    QSignalSpy saves(&ui.window(), &SettingsWindow::save_set_dialog);
    QSignalSpy closes(&ui.window(), &SettingsWindow::close_set_dialog);
    const QString what = c.what;
    if (what == "Return") ui.key(Qt::Key_Return);
    else if (what == "Enter") ui.key(Qt::Key_Enter);
    else if (what == "Escape") ui.key(Qt::Key_Escape);
    else if (what.startsWith("press ")) press_by_accessibility(ui.item(what.mid(6)));
    else ui.click(ui.item(what));
    ui.settle();
    // ASSERT stops the test here if the save count is wrong.
    ASSERT_EQ(saves.count(), c.saves);
    EXPECT_EQ(closes.count(), c.closes);
    if (c.saves > 0) {
        EXPECT_EQ(saves.first().first().toString(), " Night ");
    }
    // The signals alone never close the dialog; it stays open until the controller sets the open
    // property to false.
    EXPECT_NE(ui.find("setDialog"), nullptr);
}

// Return or Enter saves only while the field has focus, Escape closes either way, and a click on
// the backdrop does nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, SetDialogInput,
    testing::Values(KeyOrClick{"Return", true, 1, 0}, KeyOrClick{"Enter", true, 1, 0},
                    KeyOrClick{"Return", false, 0, 0}, KeyOrClick{"Escape", true, 0, 1},
                    KeyOrClick{"Escape", false, 0, 1}, KeyOrClick{"dialogSaveButton", true, 1, 0},
                    KeyOrClick{"dialogSaveButton", false, 1, 0}, KeyOrClick{"dialogCancelButton", true, 0, 1},
                    KeyOrClick{"dialogCloseButton", false, 0, 1}, KeyOrClick{"backdropArea", true, 0, 0},
                    KeyOrClick{"press dialogSaveButton", true, 1, 0},
                    KeyOrClick{"press dialogCancelButton", true, 0, 1},
                    KeyOrClick{"press dialogCloseButton", true, 0, 1}));

TEST(SetDialog, KeysNeverReachTheWindowBelowAndTabStaysInside) {
    OpenSetDialog open;
    WindowUnderTest& ui = open.ui;
    QSignalSpy toggles(&ui.window(), &SettingsWindow::autostart_toggled);
    QQuickItem* dialog = ui.item("setDialog");
    // Each Tab must keep active focus inside the dialog. Space on whatever is then focused must
    // never toggle autostart in the window below.
    for (int step = 0; step < 5; ++step) {
        ui.key(Qt::Key_Tab);
        EXPECT_TRUE(dialog->isAncestorOf(ui.quick_window()->activeFocusItem()));
        ui.key(Qt::Key_Space);
    }
    EXPECT_EQ(toggles.count(), 0);
}

// The body below the name field for each kind of set, top to bottom.
struct BodyCase {
    bool is_default;
    int rows;
    // Lists the objectNames expected in the body; the others must be absent.
    QStringList shown;
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << (c.is_default ? "default" : "other") << ' ' << c.rows; }

class SetDialogBody : public testing::TestWithParam<BodyCase> {};

TEST_P(SetDialogBody, ShowsExactlyTheElementsOfItsKindInOrder) {
    const BodyCase& c = GetParam();
    OpenSetDialog open(file_rows(c.rows), c.is_default);
    WindowUnderTest& ui = open.ui;
    // The four possible elements in their required order from top to bottom.
    const QStringList all{"setDialogDefaultNote", "mappingHeading", "setDialogEmptyHint", "setDialogMappingList"};
    double last_top = scene_rect(ui.item("setNameField")).bottom();
    for (const QString& name : all) {
        QQuickItem* found = ui.find(name);
        EXPECT_EQ(found != nullptr, c.shown.contains(name)) << name.toStdString();
        if (found == nullptr) continue;
        const QRectF rect = scene_rect(found);
        // Each shown element must start at least 14 px below the bottom of the one above it,
        // allowing 0.5 px for rounding.
        EXPECT_GE(rect.top(), last_top + 14 - 0.5) << name.toStdString();
        last_top = rect.bottom();
    }
    // Before the save button the gap is at least 29 px, made up of 14 + 1 + 14.
    EXPECT_GE(scene_rect(ui.item("dialogSaveButton")).top(), last_top + 14 + 1 + 14 - 0.5);
}

// A default set shows only the note, whatever its rows. Any other set shows the heading, then the
// hint when it has no rows or the list when it has some.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SetDialogBody,
    testing::Values(BodyCase{true, 3, {"setDialogDefaultNote"}}, BodyCase{true, 0, {"setDialogDefaultNote"}},
                    BodyCase{false, 0, {"mappingHeading", "setDialogEmptyHint"}},
                    BodyCase{false, 2, {"mappingHeading", "setDialogMappingList"}}));

TEST(SetDialog, TheDefaultNoteNamesTheStoredNameNotTheTypedOne) {
    OpenSetDialog open(std::vector<MappingRow>{}, true);
    WindowUnderTest& ui = open.ui;
    ui.window().set_ui_english(true);
    // The typed "X" changes only the field; the note keeps quoting default_set_name.
    ui.type("X");
    ui.settle();
    EXPECT_EQ(text_of(ui.item("setDialogDefaultNote")),
              "The “Default” set always uses the original files. Only the name can be changed here.");
    ui.window().set_ui_english(false);
    ui.window().set_default_set_name("Standard");
    ui.settle();
    EXPECT_EQ(text_of(ui.item("setDialogDefaultNote")),
              "Das Set „Standard“ verwendet immer die Originaldateien. Hier lässt sich nur der Name ändern.");
}

TEST(SetDialog, TheBodyFollowsTheRowCountBetweenHintAndList) {
    OpenSetDialog open(std::vector<MappingRow>{});
    WindowUnderTest& ui = open.ui;
    EXPECT_NE(ui.find("setDialogEmptyHint"), nullptr);
    // The hint and the list swap as the rows go from 0 to 1 and back to 0.
    ui.window().set_set_dialog_rows(file_rows(1));
    ui.settle();
    EXPECT_EQ(ui.find("setDialogEmptyHint"), nullptr);
    EXPECT_NE(ui.find("setDialogMappingList"), nullptr);
    ui.window().set_set_dialog_rows({});
    ui.settle();
    EXPECT_NE(ui.find("setDialogEmptyHint"), nullptr);
    EXPECT_EQ(ui.find("setDialogMappingList"), nullptr);
}

struct ListHeightCase {
    int rows;
    double height;
};

class SetDialogListHeight : public testing::TestWithParam<ListHeightCase> {};

TEST_P(SetDialogListHeight, ShowsUpToFourRowsWholeThenScrolls) {
    OpenSetDialog open(file_rows(GetParam().rows));
    QQuickItem* list = open.ui.item("setDialogMappingList");
    // Each row is 82 px high, so 1 row gives 82 and 4 rows give 328. From 5 rows on, the list
    // stops at 340 and scrolls, while contentHeight keeps growing at 82 per row.
    EXPECT_EQ(list->height(), GetParam().height);
    EXPECT_EQ(list->width(), 700);
    EXPECT_EQ(list->property("contentHeight").toReal(), 82.0 * GetParam().rows);
    EXPECT_EQ(open.row(0)->height(), 82);
    // The card inside each row is 74 px high, 8 px less than the row.
    EXPECT_EQ(open.ui.item("rowCard", open.row(0))->height(), 74);
}

INSTANTIATE_TEST_SUITE_P(Counts, SetDialogListHeight,
                         testing::Values(ListHeightCase{1, 82}, ListHeightCase{4, 328}, ListHeightCase{5, 340},
                                         ListHeightCase{30, 340}));

struct SetCardCase {
    int width, height, rows;
    QRectF card;  // a zero height: the card is as high as its content
};

void PrintTo(const SetCardCase& c, std::ostream* os) { *os << c.width << 'x' << c.height << ' ' << c.rows; }

class SetDialogCard : public testing::TestWithParam<SetCardCase> {};

TEST_P(SetDialogCard, IsCentredAndGivesMissingHeightBackFromTheList) {
    const SetCardCase& c = GetParam();
    OpenSetDialog open(file_rows(c.rows), false, c.width, c.height);
    WindowUnderTest& ui = open.ui;
    // expect_centred_card checks the card against the case's rectangle; the checks after it expect
    // 20 px of padding above the close button and below the save button.
    const QRectF card = expect_centred_card(ui, c.card);
    const QRectF save = scene_rect(ui.item("dialogSaveButton"));
    EXPECT_EQ(save.height(), 30);
    EXPECT_EQ(save.bottom(), card.bottom() - 20);
    EXPECT_EQ(scene_rect(ui.item("dialogCloseButton")).top(), card.top() + 20);
    EXPECT_GE(scene_rect(ui.item("setNameField")).height(), 32);
    EXPECT_GE(ui.item("setDialogMappingList")->height(), 82);
}

// Cards are 740 wide and centred: (880 − 740) / 2 = 70, (1040 − 740) / 2 = 150, (1920 − 740) / 2 =
// 590. The 560 px high window with 8 rows caps the card at 520 px, 20 px from the top.
INSTANTIATE_TEST_SUITE_P(Sizes, SetDialogCard,
                         testing::Values(SetCardCase{880, 560, 8, {70, 20, 740, 520}},
                                         SetCardCase{1040, 700, 2, {150, 0, 740, 0}},
                                         SetCardCase{1920, 1200, 8, {590, 0, 740, 0}}));

TEST(SetDialog, AReplacedModelKeepsTheScrollPosition) {
    OpenSetDialog open(file_rows(20));
    WindowUnderTest& ui = open.ui;
    QQuickItem* list = ui.item("setDialogMappingList");
    // Scrolls down by ten rows, 10 × 82 = 820 px.
    list->setProperty("contentY", 82 * 10);
    ui.settle();
    std::vector<MappingRow> rows = file_rows(20);
    rows[11].uses_original = false;
    rows[11].set_file_name = "chosen.ini";
    rows[11].set_folder = "%HOME%/v";
    // The replacement has the same number of rows; only row 11 changes, to an assigned file.
    ui.window().set_set_dialog_rows(rows);
    ui.settle();
    // The same pointer shows the list item was kept and not rebuilt.
    EXPECT_EQ(ui.item("setDialogMappingList"), list);
    EXPECT_EQ(list->property("contentY").toReal(), 82 * 10);
    EXPECT_EQ(text_of(ui.item("assignmentText", open.row(11))), "→ chosen.ini");
}

// What a row shows for each state of its record.
struct MappingRowCase {
    const char* name;
    MappingRow record;
    const char* german_line;
    const char* english_line;
    // Names the theme colour expected for the assignment line.
    const char* line_colour;  // "muted", "foreground" or "danger"
    bool badge, folder_line, open_button, reset_enabled;
};

void PrintTo(const MappingRowCase& c, std::ostream* os) { *os << c.name; }

// When the original is not used, the row gets a set folder and the file name alt.ini, which is
// also the original name, so the line reads "→ alt.ini".
MappingRow make_row(bool is_folder, bool uses_original, bool missing) {
    MappingRow row = file_row("alt.ini");
    row.is_folder = is_folder;
    row.uses_original = uses_original;
    row.set_file_missing = missing;
    if (!uses_original) {
        row.set_folder = "%XDG_CONFIG_HOME%/game";
        row.set_file_name = "alt.ini";
    }
    return row;
}

class SetDialogRowStates : public testing::TestWithParam<MappingRowCase> {};

TEST_P(SetDialogRowStates, ShowTheAssignmentAndOnlyTheirElements) {
    const MappingRowCase& c = GetParam();
    // The row under test is placed second, behind a plain row, and is checked first in German and
    // then in English.
    OpenSetDialog open({file_row("first.ini"), c.record});
    WindowUnderTest& ui = open.ui;
    for (bool english : {false, true}) {
        ui.window().set_ui_english(english);
        ui.settle();
        QQuickItem* row = open.row(1);
        QQuickItem* line = ui.item("assignmentText", row);
        EXPECT_EQ(text_of(line), QString::fromUtf8(english ? c.english_line : c.german_line));
        // Any name other than "muted" or "danger" is checked against the foreground colour.
        const QColor expected = QString(c.line_colour) == "muted"  ? ui.theme().muted_foreground()
                                : QString(c.line_colour) == "danger" ? ui.theme().danger()
                                                                     : ui.theme().foreground();
        EXPECT_EQ(colour_of(line), expected);
        EXPECT_EQ(ui.find("folderBadge", row) != nullptr, c.badge);
        if (c.badge) {
            EXPECT_EQ(text_of(ui.item("folderBadge", row)), english ? "Folder" : "Ordner");
        }
        EXPECT_EQ(ui.find("assignedFolderText", row) != nullptr, c.folder_line);
        if (c.folder_line) {
            EXPECT_EQ(text_of(ui.item("assignedFolderText", row)), "%XDG_CONFIG_HOME%/game");
        }
        EXPECT_EQ(ui.find("openVersionButton", row) != nullptr, c.open_button);
        QQuickItem* reset = ui.item("resetButton", row);
        EXPECT_EQ(reset->isEnabled(), c.reset_enabled);
        EXPECT_EQ(reset->opacity(), c.reset_enabled ? 1.0 : 0.4);
        EXPECT_EQ(text_of(reset), "Original");
        // Expects one glyph for folder records and another for file records.
        EXPECT_EQ(ui.item("targetGlyph", row)->property("glyph").toString(),
                  QString(QChar(c.record.is_folder ? 0xE8B7 : 0xE8A5)));
        // A missing set file turns the card border to danger_strong; otherwise the border stays
        // hairline.
        EXPECT_EQ(ui.item("rowCard", row)->property("border").value<QObject*>()->property("color").value<QColor>(),
                  c.record.set_file_missing ? ui.theme().danger_strong() : ui.theme().hairline());
    }
}

// Kept rows are muted and have no folder line, open button or enabled reset. Assigned rows have
// all three. A missing assigned file turns the line to the danger colour and hides the open
// button, but reset stays enabled.
INSTANTIATE_TEST_SUITE_P(
    States, SetDialogRowStates,
    testing::Values(MappingRowCase{"KeptFile", make_row(false, true, false), "→ Originaldatei wird beibehalten",
                            "→ Original file is kept", "muted", false, false, false, false},
                    MappingRowCase{"KeptFolder", make_row(true, true, false), "→ Originalordner wird beibehalten",
                            "→ Original folder is kept", "muted", true, false, false, false},
                    MappingRowCase{"Assigned", make_row(false, false, false), "→ alt.ini", "→ alt.ini", "foreground", false,
                            true, true, true},
                    MappingRowCase{"AssignedMissing", make_row(false, false, true), "→ alt.ini  (fehlt)",
                            "→ alt.ini  (missing)", "danger", false, true, false, true},
                    MappingRowCase{"AssignedFolder", make_row(true, false, false), "→ alt.ini", "→ alt.ini", "foreground",
                            true, true, true, true}));

// Each button of the row with index 2 names that index; hover hints in both languages.
struct RowButtonCase {
    const char* button;
    // Points to the SettingsWindow signal that carries the row index; QSignalSpy takes it
    // directly.
    void (SettingsWindow::*callback)(int);
    const char* german_hint;
    const char* english_hint;
};

void PrintTo(const RowButtonCase& c, std::ostream* os) { *os << c.button; }

class SetDialogRowButtons : public testing::TestWithParam<RowButtonCase> {};

TEST_P(SetDialogRowButtons, InvokeTheirCallbackWithTheRowsIndexAndWriteTheirHint) {
    const RowButtonCase& c = GetParam();
    std::vector<MappingRow> rows = file_rows(4);
    // Row 2 is assigned, so all four buttons exist there and reset is enabled.
    rows[2] = make_row(false, false, false);
    OpenSetDialog open(rows);
    WindowUnderTest& ui = open.ui;
    QSignalSpy calls(&ui.window(), c.callback);
    QQuickItem* button = ui.item(c.button, open.row(2));
    ui.hover(button);
    EXPECT_EQ(ui.hover_hint().text(), QString::fromUtf8(c.german_hint));
    ui.window().set_ui_english(true);
    ui.settle();
    ui.hover(button);  // the English labels are narrower, so the buttons have moved
    EXPECT_EQ(ui.hover_hint().text(), QString::fromUtf8(c.english_hint));
    ui.click(button);
    press_by_accessibility(button);
    ui.settle();
    // The click and the accessibility press each emit once, both with index 2.
    ASSERT_EQ(calls.count(), 2);
    EXPECT_EQ(calls[0].first().toInt(), 2);
    EXPECT_EQ(calls[1].first().toInt(), 2);
    // Moving the pointer away must clear the hover hint.
    ui.hover_at(QPointF(3, 3));
    EXPECT_EQ(ui.hover_hint().text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, SetDialogRowButtons,
    testing::Values(
        RowButtonCase{"chooseButton", &SettingsWindow::choose_row_file, "Vorhandene Version auswählen",
                      "Choose an existing version"},
        RowButtonCase{"copyButton", &SettingsWindow::copy_original_for_row,
                      "Kopie des Originals nebenan anlegen und zuordnen",
                      "Create a copy of the original next to it and assign it"},
        RowButtonCase{"resetButton", &SettingsWindow::reset_row_to_original, "Auf Original zurücksetzen",
                      "Reset to original"},
        RowButtonCase{"openVersionButton", &SettingsWindow::open_row_file, "Zugeordnete Version öffnen",
                      "Open assigned version"}));

TEST(SetDialogRow, ADisabledResetButtonIgnoresClicksItsActionAndThePointer) {
    // A row that keeps its original has a disabled reset button. It gives no hint, no frame and no
    // signal for a click or an accessibility press.
    OpenSetDialog open({file_row("kept.ini")});
    WindowUnderTest& ui = open.ui;
    QSignalSpy resets(&ui.window(), &SettingsWindow::reset_row_to_original);
    QQuickItem* reset = ui.item("resetButton", open.row(0));
    ui.hover(reset);
    EXPECT_EQ(ui.hover_hint().text(), "");
    EXPECT_EQ(border_width(reset), 0);
    ui.click(reset);
    press_by_accessibility(reset);
    ui.settle();
    EXPECT_EQ(resets.count(), 0);
}

TEST(SetDialogRow, AnEnabledResetButtonShowsItsFrameAndFullColourWhileHovered) {
    OpenSetDialog open({make_row(false, false, false)});
    WindowUnderTest& ui = open.ui;
    QQuickItem* reset = ui.item("resetButton", open.row(0));
    QQuickItem* label = ui.item("buttonLabel", reset);
    // At rest the label is muted with no border; hovering brings the foreground colour and a 1 px
    // border.
    EXPECT_EQ(colour_of(label), ui.theme().muted_foreground());
    EXPECT_EQ(border_width(reset), 0);
    ui.hover(reset);
    EXPECT_EQ(colour_of(label), ui.theme().foreground());
    EXPECT_EQ(border_width(reset), 1);
}

TEST(SetDialogRow, ALongNameIsElidedWhileTheBadgeFollowsItAndTheButtonsKeepTheirPlace) {
    MappingRow long_folder = make_row(true, true, false);
    // A 200-character name is too long for the row, so the text must be elided.
    long_folder.original_file_name = std::string(200, 'n');
    OpenSetDialog open({file_row("short.ini"), long_folder});
    WindowUnderTest& ui = open.ui;
    QQuickItem* name = ui.item("targetName", open.row(1));
    EXPECT_TRUE(name->property("truncated").toBool());
    const QRectF badge = scene_rect(ui.item("folderBadge", open.row(1)));
    EXPECT_NEAR(badge.left(), scene_rect(name).right() + 6, 0.5);
    EXPECT_EQ(badge.height(), 19);
    // Row 1 sits 82 px below row 0, so its buttons must be in the same place shifted by 82 px,
    // whatever the length of the name.
    EXPECT_EQ(scene_rect(ui.item("chooseButton", open.row(1))), scene_rect(ui.item("chooseButton", open.row(0))).translated(0, 82));
    const QRectF row_card = scene_rect(ui.item("rowCard", open.row(1)));
    EXPECT_EQ(scene_rect(ui.item("resetButton", open.row(1))).right(), row_card.right() - 12);
    EXPECT_EQ(scene_rect(ui.item("chooseButton", open.row(1))).top(), row_card.top() + 23);
}

}  // namespace
}  // namespace quendrel::test

namespace quendrel::test {
namespace {

TEST(SetDialog, ANarrowCardShortensTheHeaderNoteAndKeepsTheHeadingWhole) {
    // A 480 px window narrows the card. The heading stays whole while the note beside it is
    // elided, starts 8 px after the heading and ends within the card's 20 px inner margin.
    OpenSetDialog open(file_rows(1), false, 480, 700);
    WindowUnderTest& ui = open.ui;
    QQuickItem* heading = ui.item("mappingHeading");
    QQuickItem* note = ui.item("mappingHeaderNote");
    EXPECT_FALSE(heading->property("truncated").toBool());
    EXPECT_TRUE(note->property("truncated").toBool());
    const QRectF card = scene_rect(ui.item("dialogCard"));
    EXPECT_LE(scene_rect(note).right(), card.right() - 20 + 0.5);
    EXPECT_NEAR(scene_rect(note).left(), scene_rect(heading).right() + 8, 0.5);
}

}  // namespace
}  // namespace quendrel::test
