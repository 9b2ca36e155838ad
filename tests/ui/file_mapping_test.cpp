/*
 * Drives the QML file-mapping table through MappingTableUnderTest, which hands rows to the window
 * with set_mapping_rows, builds a FileMappingTable and then finds named items inside a row by its
 * index. Parameterised cases check which parts of the set-version cell exist for kept, replaced
 * and missing targets. They also check which buttons each row offers and what hint each one
 * writes, in both languages. Other tests cover the card's height with and without the default set
 * selected, how a missing original or version is marked, the buttons' press and hover looks,
 * truncation in a narrow table, and that rows are created lazily and follow a refresh.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ui/mapping_support.h"

namespace quendrel::test {
namespace {

// How the arrow between the original and the set version must be coloured; the switch in the test
// turns faint into the foreground at alpha 0.42, and accent and danger into the theme colours of
// those names.
enum class Arrow { faint, accent, danger };

// One expected state of the set-version cell; each bool says whether the named item exists in the
// cell at all, so false is checked as absence from the item tree, not as hidden.
struct CellState {
    const char* name;
    MappingRow row;
    const char* note;   // the kept-original note; nullptr: none
    const char* badge;  // the version badge's text; nullptr: none
    // The badge's `kind` property, compared only when a badge exists; the cases use 2 for a
    // present version and 3 for a missing one, and 0 where there is no badge.
    int badge_kind;
    bool folder_shown;
    // Stands for both openSetVersionButton and showSetVersionButton, which come and go together.
    bool open_and_show;
    bool reassign;
    Arrow arrow;
};

// gtest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the struct's bytes.
void PrintTo(const CellState& c, std::ostream* os) { *os << c.name; }

class SetVersionCellStates : public testing::TestWithParam<CellState> {};

TEST_P(SetVersionCellStates, ShowWhatTheSetPutsInPlaceOfTheOriginal) {
    const CellState& expected = GetParam();
    WindowUnderTest ui;
    // English is chosen before the table is built; left alone, the texts come out in German, as
    // the language-switch test shows.
    ui.window().set_ui_english(true);
    MappingTableUnderTest mapping(ui, {expected.row});
    QQuickItem* cell = mapping.in_row(0, "setVersionCell");
    ASSERT_NE(cell, nullptr);

    QQuickItem* note = ui.find("originalUnchangedText", cell);
    // The note must exist exactly when the case gives one, and its text is compared only when it
    // does.
    EXPECT_EQ(note != nullptr, expected.note != nullptr);
    if (note != nullptr) { EXPECT_EQ(text_of(note), expected.note); }

    QQuickItem* name = ui.find("setVersionNameText", cell);
    QQuickItem* badge = ui.find("setVersionBadge", cell);
    EXPECT_EQ(badge != nullptr, expected.badge != nullptr);
    // The version's name is shown exactly when a badge is, so both presence checks follow
    // expected.badge.
    EXPECT_EQ(name != nullptr, expected.badge != nullptr);
    if (badge != nullptr) {
        EXPECT_EQ(text_of(badge), expected.badge);
        EXPECT_EQ(badge->property("kind").toInt(), expected.badge_kind);
        EXPECT_EQ(badge->height(), 19);
        EXPECT_EQ(text_of(name), QString::fromStdString(expected.row.set_file_name));
        // The name turns to danger only when the version file is missing, as in the two Missing
        // cases; otherwise it keeps the foreground colour.
        EXPECT_EQ(colour_of(name), expected.row.set_file_missing ? ui.theme().danger() : ui.theme().foreground());
    }
    QQuickItem* folder = ui.find("setVersionFolderText", cell);
    EXPECT_EQ(folder != nullptr, expected.folder_shown);
    if (folder != nullptr) { EXPECT_EQ(text_of(folder), QString::fromStdString(expected.row.set_folder)); }
    // The filler takes the folder line's place: it must exist only with a badge and no folder
    // line, as in VersionBeside and MissingVersionBeside, and never in kept rows.
    EXPECT_EQ(ui.find("setVersionLineFiller", cell) != nullptr, badge != nullptr && !expected.folder_shown);

    EXPECT_EQ(ui.find("openSetVersionButton", cell) != nullptr, expected.open_and_show);
    EXPECT_EQ(ui.find("showSetVersionButton", cell) != nullptr, expected.open_and_show);
    // No case has the open/show pair and reassign together: a missing version swaps the first two
    // for the third.
    EXPECT_EQ(ui.find("reassignButton", cell) != nullptr, expected.reassign);

    // ui.item rather than find is used here, so the arrow is expected in every state, kept rows
    // included.
    const QColor arrow = colour_of(ui.item("setVersionArrow", cell));
    switch (expected.arrow) {
        case Arrow::faint: EXPECT_EQ(arrow, ui.theme().alpha(ui.theme().foreground(), 0.42)); break;
        case Arrow::accent: EXPECT_EQ(arrow, ui.theme().accent()); break;
        case Arrow::danger: EXPECT_EQ(arrow, ui.theme().danger()); break;
    }
}

// Six states: a kept file and a kept folder with only the note, a present version beside the
// original or in another folder, and a missing version in both places. A beside row comes from
// replaced_row with an empty folder, which copies the original's folder into set_folder and sets
// same_folder, so no folder line is shown.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetVersionCellStates,
    testing::Values(
        CellState{"KeptFile", kept_row("settings.ini"), "Original file stays unchanged", nullptr, 0, false, false, false, Arrow::faint},
        CellState{"KeptFolder", kept_row("profiles", true), "Original folder stays unchanged", nullptr, 0, false, false, false, Arrow::faint},
        CellState{"VersionBeside", replaced_row("settings.ini", "night.ini"), nullptr, "Set version", 2, false, true, false, Arrow::accent},
        CellState{"VersionElsewhere", replaced_row("settings.ini", "night.ini", "%HOME%/Backups"), nullptr, "Set version", 2, true, true, false, Arrow::accent},
        CellState{"MissingVersionElsewhere", replaced_row("settings.ini", "night.ini", "%HOME%/Backups", true), nullptr, "Missing", 3, true, false, true, Arrow::danger},
        CellState{"MissingVersionBeside", replaced_row("settings.ini", "night.ini", "", true), nullptr, "Missing", 3, false, false, true, Arrow::danger}));

// With the default set selected the card holds only the original line, 46 high in a 54 high row.
// Selecting another set adds a divider and the set-version cell, and reselecting the default takes
// them away again.
TEST(FileMappingRow, WithTheDefaultSetSelectedEachCardIsOneLineAndAnotherSetAddsTheSecond) {
    WindowUnderTest ui;
    ui.window().set_selected_set_is_default(true);
    MappingTableUnderTest mapping(ui, {kept_row("a.ini"), replaced_row("b.ini", "b night.ini"), kept_row("c", true)});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mapping.in_row(i, "mappingCard")->height(), 46) << i;
        EXPECT_EQ(mapping.row(i)->height(), 54) << i;
        EXPECT_EQ(mapping.in_row(i, "mappingDivider"), nullptr) << i;
        EXPECT_EQ(mapping.in_row(i, "setVersionCell"), nullptr) << i;
    }
    // Rows follow each other at their own height, so row 1 starts 54 below row 0.
    EXPECT_EQ(mapping.row(1)->y() - mapping.row(0)->y(), 54);

    ui.window().set_selected_set_is_default(false);
    // settle lets bindings and the view catch up before any size is read.
    ui.settle();
    for (int i = 0; i < 3; ++i) {
        QQuickItem* cell = mapping.in_row(i, "setVersionCell");
        ASSERT_NE(cell, nullptr) << i;
        QQuickItem* divider = mapping.in_row(i, "mappingDivider");
        ASSERT_NE(divider, nullptr) << i;
        QQuickItem* card = mapping.in_row(i, "mappingCard");
        // The card's height is built from fixed parts and the cell: with row 1's 28 high cell it
        // is 9 + 28 + 6 + 1 + 6 + 28 + 9 = 87, and the row is 95, the same 8 more than the card as
        // in the one-line layout.
        EXPECT_EQ(card->height(), 9 + 28 + 6 + 1 + 6 + cell->height() + 9) << i;
        EXPECT_EQ(mapping.row(i)->height(), card->height() + 8) << i;
        const QRectF line = scene_rect(divider);
        EXPECT_EQ(line.height(), 1);
        // The divider starts 11 inside the card and is 21 narrower, so it stops 10 short of the
        // card's right edge.
        EXPECT_EQ(line.x() - scene_rect(card).x(), 11);
        EXPECT_EQ(line.width(), card->width() - 21);
    }
    // Only the replaced row's cell height is pinned, to the height of its buttons.
    EXPECT_EQ(mapping.in_row(1, "setVersionCell")->height(), 28);

    ui.window().set_selected_set_is_default(true);
    ui.settle();
    // Row 2, a kept folder, loses its cell again and its card returns to 46.
    EXPECT_EQ(mapping.in_row(2, "setVersionCell"), nullptr);
    EXPECT_EQ(mapping.in_row(2, "mappingCard")->height(), 46);
}

// The language is left at its default, German as the badge text shows. A missing original must be
// marked by a danger name, a danger_strong border and a Fehlt badge placed between the folder
// badge and the folder text. Its open and show buttons fade to 0.4 and emit nothing.
TEST(FileMappingRow, AMissingOriginalIsMarkedAndItsButtonsAreFadedAndInert) {
    WindowUnderTest ui;
    MappingRow row = kept_row("shaders", true);
    row.original_missing = true;
    MappingTableUnderTest mapping(ui, {row});
    // Both signals are spied on so that any emission from either button is counted at the end.
    QSignalSpy opened(&ui.window(), &SettingsWindow::open_mapped_original);
    QSignalSpy shown(&ui.window(), &SettingsWindow::show_mapped_original_in_explorer);

    EXPECT_EQ(colour_of(mapping.in_row(0, "originalNameText")), ui.theme().danger());
    EXPECT_EQ(mapping.in_row(0, "mappingCard")->property("border").value<QObject*>()->property("color").value<QColor>(),
              ui.theme().danger_strong());
    QQuickItem* folder_badge = mapping.in_row(0, "folderBadge");
    QQuickItem* missing_badge = mapping.in_row(0, "missingBadge");
    ASSERT_NE(folder_badge, nullptr);
    ASSERT_NE(missing_badge, nullptr);
    EXPECT_EQ(text_of(missing_badge), "Fehlt");
    EXPECT_EQ(missing_badge->property("kind").toInt(), 3);
    EXPECT_LT(scene_rect(folder_badge).right(), scene_rect(missing_badge).left());
    EXPECT_LT(scene_rect(missing_badge).right(), scene_rect(mapping.in_row(0, "originalFolderText")).left());

    // Each faded button gets a mouse click and the accessible press, and neither may leave a hint
    // behind.
    for (const char* name : {"openOriginalButton", "showOriginalButton"}) {
        QQuickItem* button = mapping.in_row(0, name);
        EXPECT_EQ(button->opacity(), 0.4) << name;
        ui.click(button);
        press_accessibly(button);
        EXPECT_EQ(ui.hover_hint().text(), "") << name;
    }
    EXPECT_EQ(opened.count() + shown.count(), 0);
}

// Unlike a missing original, a missing version reddens only the card's border: the original keeps
// its colour, gets no badges and its open button stays fully opaque.
TEST(FileMappingRow, AMissingVersionMarksTheBorderOnlyAndLeavesTheOriginalsButtonsWorking) {
    WindowUnderTest ui;
    MappingTableUnderTest mapping(ui, {replaced_row("theme.json", "theme night.json", "%HOME%/Backups", true)});
    EXPECT_EQ(mapping.in_row(0, "mappingCard")->property("border").value<QObject*>()->property("color").value<QColor>(),
              ui.theme().danger_strong());
    EXPECT_EQ(colour_of(mapping.in_row(0, "originalNameText")), ui.theme().foreground());
    EXPECT_EQ(mapping.in_row(0, "missingBadge"), nullptr);
    EXPECT_EQ(mapping.in_row(0, "folderBadge"), nullptr);
    EXPECT_EQ(mapping.in_row(0, "openOriginalButton")->opacity(), 1.0);
    EXPECT_EQ(mapping.in_row(0, "originalGlyph")->property("glyph").toString(), QString(QChar(0xE8A5)));
}

// A button's object name paired with the SettingsWindow signal it must emit; the member pointer is
// what QSignalSpy connects to, and the int carries the row index.
struct Action {
    const char* button;
    void (SettingsWindow::*callback)(int);
};

void PrintTo(const Action& a, std::ostream* os) { *os << a.button; }

class RowActions : public testing::TestWithParam<Action> {};

// Row 3 stands for the fourth target of the program; its buttons report 3, by click and by the
// accessible default action alike, and a press released outside the button reports nothing.
TEST_P(RowActions, InvokeTheirCallbackWithTheRowsIndex) {
    WindowUnderTest ui;
    const MappingRow missing = replaced_row("theme.json", "theme night.json", "%HOME%/Backups", true);
    const MappingRow present = replaced_row("settings.ini", "night.ini", "%HOME%/Backups");
    // Reassign exists only on rows whose version is missing, the other buttons on rows whose
    // version is present, so row 3 gets the state its button needs while the other four rows get
    // the other one.
    const bool reassign = std::string(GetParam().button) == "reassignButton";
    std::vector<MappingRow> rows(5, reassign ? present : missing);
    rows[3] = reassign ? missing : present;
    MappingTableUnderTest mapping(ui, rows);
    QSignalSpy calls(&ui.window(), GetParam().callback);
    QQuickItem* button = mapping.in_row(3, GetParam().button);
    ASSERT_NE(button, nullptr);

    ui.click(button);
    press_accessibly(button);
    // Exactly two emissions, one from the click and one from the accessible press, each carrying 3
    // as its only argument.
    ASSERT_EQ(calls.count(), 2);
    EXPECT_EQ(calls[0][0].toInt(), 3);
    EXPECT_EQ(calls[1][0].toInt(), 3);

    const QRectF place = scene_rect(button);
    QTest::mousePress(ui.quick_window(), Qt::LeftButton, {}, place.center().toPoint());
    // 80 pixels down takes the pointer well off the 28 high button before the release.
    QTest::mouseMove(ui.quick_window(), (place.center() + QPointF(0, 80)).toPoint());
    QTest::mouseRelease(ui.quick_window(), Qt::LeftButton, {}, (place.center() + QPointF(0, 80)).toPoint());
    ui.settle();
    // The count must still be 2 after the drag-off release.
    EXPECT_EQ(calls.count(), 2);
}

// One case for each of the five row buttons, each with the signal it reports through.
INSTANTIATE_TEST_SUITE_P(
    Buttons, RowActions,
    testing::Values(Action{"openOriginalButton", &SettingsWindow::open_mapped_original},
                    Action{"showOriginalButton", &SettingsWindow::show_mapped_original_in_explorer},
                    Action{"openSetVersionButton", &SettingsWindow::open_set_version},
                    Action{"showSetVersionButton", &SettingsWindow::show_set_version_in_explorer},
                    Action{"reassignButton", &SettingsWindow::reassign_set_version}));

// Flat until the pointer comes: then the hover fill and a frame; held down the pressed fill, which
// stays when the press is dragged off while the frame goes with the pointer.
TEST(FileMappingRow, TheIconButtonsAreFlatUntilHoveredAndShowAPress) {
    WindowUnderTest ui;
    MappingTableUnderTest mapping(ui, {kept_row("settings.ini")});
    QQuickItem* button = mapping.in_row(0, "openOriginalButton");
    // The frame is the button's border object; a width of 0 means none is drawn.
    QObject* border = button->property("border").value<QObject*>();
    // Flat means a fill whose alpha is 0.
    EXPECT_EQ(colour_of(button).alpha(), 0);
    EXPECT_EQ(border->property("width").toInt(), 0);

    ui.hover(button);
    EXPECT_EQ(colour_of(button), ui.theme().hover_fill());
    EXPECT_EQ(border->property("width").toInt(), 1);
    EXPECT_EQ(border->property("color").value<QColor>(), ui.theme().hairline());

    const QPointF centre = scene_rect(button).center();
    QTest::mousePress(ui.quick_window(), Qt::LeftButton, {}, centre.toPoint());
    ui.settle();
    EXPECT_EQ(colour_of(button), ui.theme().pressed_fill());
    EXPECT_EQ(border->property("width").toInt(), 1);
    QTest::mouseMove(ui.quick_window(), (centre + QPointF(0, 60)).toPoint());
    ui.settle();
    EXPECT_EQ(colour_of(button), ui.theme().pressed_fill());
    EXPECT_EQ(border->property("width").toInt(), 0);
    QTest::mouseRelease(ui.quick_window(), Qt::LeftButton, {}, (centre + QPointF(0, 60)).toPoint());
    ui.settle();
    // Released off the button, the fill goes back to fully transparent rather than to the hover
    // fill.
    EXPECT_EQ(colour_of(button).alpha(), 0);
}

// One row, one language and one button with the hint it must write; name only labels the case.
struct Hint {
    const char* name;
    MappingRow row;
    bool english;
    const char* button;
    const char* hint;
};

void PrintTo(const Hint& h, std::ostream* os) { *os << h.name; }

class RowHints : public testing::TestWithParam<Hint> {};

TEST_P(RowHints, AreShownWhileThePointerIsOnTheButtonAndNameIt) {
    WindowUnderTest ui;
    ui.window().set_ui_english(GetParam().english);
    MappingTableUnderTest mapping(ui, {GetParam().row});
    QQuickItem* button = mapping.in_row(0, GetParam().button);
    ASSERT_NE(button, nullptr);
    ui.hover(button);
    EXPECT_EQ(ui.hover_hint().text(), GetParam().hint);
    // Not every button has a buttonGlyph child; its colour is checked only where one is found.
    if (QQuickItem* glyph = ui.find("buttonGlyph", button)) { EXPECT_EQ(colour_of(glyph), ui.theme().foreground()); }
    // x 900 lies right of the table, which MappingTableUnderTest places at x 20 with the default
    // width 700, so the pointer leaves every button.
    ui.hover_at(QPointF(900, 690));
    EXPECT_EQ(ui.hover_hint().text(), "");
    if (QQuickItem* glyph = ui.find("buttonGlyph", button)) { EXPECT_EQ(colour_of(glyph), ui.theme().muted_foreground()); }
    const QString label = button->property("label").toString();  // only the reassign button has one
    EXPECT_EQ(accessible_name(button), label.isEmpty() ? QString(GetParam().hint) : label);
}

// With both folders cleared, the open hints fall back to the bare file name, as the WithoutFolder
// cases expect.
MappingRow without_folder(MappingRow row) {
    row.original_folder.clear();
    row.set_folder.clear();
    return row;
}

// A file's open hint adds its folder and name, e.g. %XDG_CONFIG_HOME%/racer/settings.ini from
// kept_row, while a folder's has no path. A version's path is built from set_folder, so
// OpenVersion shows %XDG_CONFIG_HOME%/Game/alt.ini.
INSTANTIATE_TEST_SUITE_P(
    Buttons, RowHints,
    testing::Values(
        Hint{"OpenFile", kept_row("settings.ini"), true, "openOriginalButton", "Open original file (%XDG_CONFIG_HOME%/racer/settings.ini)"},
        Hint{"OpenFileGerman", kept_row("settings.ini"), false, "openOriginalButton", "Originaldatei öffnen (%XDG_CONFIG_HOME%/racer/settings.ini)"},
        Hint{"OpenFileWithoutFolder", without_folder(kept_row("settings.ini")), true, "openOriginalButton", "Open original file (settings.ini)"},
        Hint{"OpenFolder", kept_row("profiles", true), true, "openOriginalButton", "Open original folder"},
        Hint{"OpenFolderGerman", kept_row("profiles", true), false, "openOriginalButton", "Originalordner öffnen"},
        Hint{"ShowFile", kept_row("settings.ini"), true, "showOriginalButton", "Show original in file manager"},
        Hint{"ShowFileGerman", kept_row("settings.ini"), false, "showOriginalButton", "Original im Dateimanager anzeigen"},
        Hint{"ShowFolder", kept_row("profiles", true), true, "showOriginalButton", "Show parent folder in file manager"},
        Hint{"ShowFolderGerman", kept_row("profiles", true), false, "showOriginalButton", "Übergeordneten Ordner im Dateimanager zeigen"},
        Hint{"OpenVersion", replaced_row("a.ini", "alt.ini", "%XDG_CONFIG_HOME%/Game"), true, "openSetVersionButton", "Open set version (%XDG_CONFIG_HOME%/Game/alt.ini)"},
        Hint{"OpenVersionGerman", replaced_row("a.ini", "alt.ini", "%XDG_CONFIG_HOME%/Game"), false, "openSetVersionButton", "Set-Version öffnen (%XDG_CONFIG_HOME%/Game/alt.ini)"},
        Hint{"OpenVersionWithoutFolder", without_folder(replaced_row("a.ini", "alt.ini")), true, "openSetVersionButton", "Open set version (alt.ini)"},
        Hint{"ShowVersion", replaced_row("a.ini", "alt.ini"), true, "showSetVersionButton", "Show set version in file manager"},
        Hint{"ShowVersionGerman", replaced_row("a.ini", "alt.ini"), false, "showSetVersionButton", "Set-Version im Dateimanager anzeigen"},
        Hint{"Reassign", replaced_row("a.ini", "alt.ini", "", true), true, "reassignButton", "Pick replacement file or folder"},
        Hint{"ReassignGerman", replaced_row("a.ini", "alt.ini", "", true), false, "reassignButton", "Fehlende Datei oder Ordner neu auswählen"}));

// Starts in the default German and hovers a button, then switches to English without moving the
// pointer. After one settle the badges, the note, the reassign label and the hovered button's hint
// property must all be English.
TEST(FileMappingRow, SwitchingTheLanguageChangesEveryTextAndTheShownHintAtOnce) {
    WindowUnderTest ui;
    MappingTableUnderTest mapping(ui, {kept_row("profiles", true), replaced_row("a.ini", "alt.ini", "", true)});
    EXPECT_EQ(text_of(mapping.in_row(0, "folderBadge")), "Ordner");
    EXPECT_EQ(text_of(mapping.in_row(0, "originalUnchangedText")), "Originalordner bleibt unverändert");
    EXPECT_EQ(text_of(mapping.in_row(1, "setVersionBadge")), "Fehlt");
    // The reassign label ends in an ellipsis in both languages.
    EXPECT_EQ(mapping.in_row(1, "reassignButton")->property("label").toString(), "Neu zuordnen …");
    ui.hover(mapping.in_row(0, "showOriginalButton"));

    ui.window().set_ui_english(true);
    ui.settle();
    EXPECT_EQ(text_of(mapping.in_row(0, "folderBadge")), "Folder");
    EXPECT_EQ(text_of(mapping.in_row(0, "originalUnchangedText")), "Original folder stays unchanged");
    EXPECT_EQ(text_of(mapping.in_row(1, "setVersionBadge")), "Missing");
    EXPECT_EQ(mapping.in_row(1, "reassignButton")->property("label").toString(), "Reassign …");
    EXPECT_EQ(mapping.in_row(0, "showOriginalButton")->property("hint").toString(), "Show parent folder in file manager");
}

// Long names give way, down to "…"; the buttons keep their size at the right end of each line.
TEST(FileMappingRow, InANarrowTableTheTextsAreCutAndTheButtonsKeepTheirPlace) {
    WindowUnderTest ui;
    MappingRow row = replaced_row("a_very_long_controller_mapping_file_name_for_the_steering_wheel.xml",
                                  "another_rather_long_version_file_name_for_the_wheel.xml",
                                  "%HOME%/Games/Racing Game/config/profiles/user/controllers/wheel");
    // 420 wide instead of the default 700, too narrow for these names and this folder.
    MappingTableUnderTest mapping(ui, {row}, 420);
    QQuickItem* card = mapping.in_row(0, "mappingCard");
    const double card_right = scene_rect(card).right();
    for (const char* name : {"originalNameText", "setVersionNameText"}) {
        QQuickItem* text = mapping.in_row(0, name);
        // A cut text is laid out narrower than its implicit width, and its truncated property
        // reports it.
        EXPECT_LT(text->width(), text->implicitWidth()) << name;
        EXPECT_TRUE(text->property("truncated").toBool()) << name;
    }
    EXPECT_TRUE(mapping.in_row(0, "setVersionFolderText")->property("truncated").toBool());
    for (const char* name : {"showOriginalButton", "showSetVersionButton"}) {
        const QRectF button = scene_rect(mapping.in_row(0, name));
        EXPECT_EQ(button.width(), 28) << name;
        EXPECT_EQ(button.height(), 28) << name;
        // Both show buttons end 10 short of the card's right edge, the same inset the divider
        // keeps.
        EXPECT_EQ(card_right - button.right(), 10) << name;
    }
    EXPECT_EQ(scene_rect(mapping.in_row(0, "openOriginalButton")).width(), 28);
    EXPECT_EQ(scene_rect(mapping.in_row(0, "openSetVersionButton")).width(), 28);
    // The arrow and the original's glyph keep their widths of 16 and 20 in the narrow table.
    EXPECT_EQ(mapping.in_row(0, "setVersionArrow")->width(), 16);
    EXPECT_EQ(mapping.in_row(0, "originalGlyph")->width(), 20);
}

// The folder gives way first: a name that fits stays whole while its folder is cut.
TEST(FileMappingRow, TheFolderIsCutBeforeTheName) {
    WindowUnderTest ui;
    const std::string deep = "%HOME%/Games/Racing Game/config/profiles/user/controllers/wheel/a/b/c";
    MappingRow kept = kept_row("settings.ini");
    kept.original_folder = deep;
    // Row 0 is a kept file and row 1 a version, both in the deep folder; both short names fit in
    // 420 while the folder texts cannot.
    MappingTableUnderTest mapping(ui, {kept, replaced_row("a.ini", "night.ini", deep)}, 420);
    EXPECT_FALSE(mapping.in_row(0, "originalNameText")->property("truncated").toBool());
    EXPECT_TRUE(mapping.in_row(0, "originalFolderText")->property("truncated").toBool());
    EXPECT_FALSE(mapping.in_row(1, "setVersionNameText")->property("truncated").toBool());
    EXPECT_TRUE(mapping.in_row(1, "setVersionFolderText")->property("truncated").toBool());
}

// With 40 rows in a 300 high view only some rows exist at once, more than 2 and fewer than 15.
// Positioning at the end must create row 39 and bring its whole card into view.
TEST(FileMappingTable, CreatesOnlyTheRowsInViewAndScrollsToTheLast) {
    WindowUnderTest ui;
    std::vector<MappingRow> rows;
    for (int i = 0; i < 40; ++i) rows.push_back(kept_row("file" + std::to_string(i) + ".ini"));
    MappingTableUnderTest mapping(ui, rows, 600, 300);
    const auto created = find_all(mapping.table(), "fileMappingRow");
    EXPECT_GT(created.size(), 2);
    EXPECT_LT(created.size(), 15);
    EXPECT_EQ(mapping.table()->height(), 300);

    // Called by name through the meta-object, since the test holds the table only as a QQuickItem.
    QMetaObject::invokeMethod(mapping.table(), "positionViewAtEnd");
    ui.settle();
    // row() records a failure when no row 39 exists, so this also checks that it was created.
    QQuickItem* last = mapping.row(39);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(text_of(ui.item("originalNameText", last)), "file39.ini");
    const QRectF view = scene_rect(mapping.table());
    EXPECT_LE(scene_rect(ui.item("mappingCard", last)).bottom(), view.bottom());
}

// A refresh brings a version that was deleted meanwhile to the screen in its row, and leaves the
// other rows as they were.
TEST(FileMappingTable, ARefreshShowsTheNewStateOfEachRow) {
    WindowUnderTest ui;
    std::vector<MappingRow> rows{kept_row("a.ini"), replaced_row("b.ini", "b night.ini"), kept_row("c.ini")};
    MappingTableUnderTest mapping(ui, rows);
    ASSERT_NE(mapping.in_row(1, "openSetVersionButton"), nullptr);

    // Only row 1's missing flag changes, and the whole list is handed to the window again.
    rows[1].set_file_missing = true;
    ui.window().set_mapping_rows(rows);
    ui.settle();
    // In row 1 the open button is gone and reassign has taken its place.
    EXPECT_EQ(mapping.in_row(1, "openSetVersionButton"), nullptr);
    EXPECT_NE(mapping.in_row(1, "reassignButton"), nullptr);
    // Every row keeps its original's name through the refresh.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(text_of(mapping.in_row(i, "originalNameText")), QString::fromStdString(rows[i].original_file_name));
    }
}

// After a reassignment the refresh replaces the Reassign button under the pointer by the open and
// reveal buttons; the hint it wrote goes with it.
TEST(FileMappingTable, AButtonRemovedByARefreshUnderThePointerTakesItsHintAway) {
    WindowUnderTest ui;
    std::vector<MappingRow> rows{replaced_row("theme.json", "theme night.json", "", true)};
    MappingTableUnderTest mapping(ui, rows);
    // No language is set, so the hint is the German one.
    ui.hover(mapping.in_row(0, "reassignButton"));
    ASSERT_EQ(ui.hover_hint().text(), "Fehlende Datei oder Ordner neu auswählen");

    rows[0].set_file_missing = false;
    ui.window().set_mapping_rows(rows);
    ui.settle();
    EXPECT_EQ(mapping.in_row(0, "reassignButton"), nullptr);
    // The hint is empty after the refresh even though the pointer has not moved.
    EXPECT_EQ(ui.hover_hint().text(), "");
}

}  // namespace
}  // namespace quendrel::test
