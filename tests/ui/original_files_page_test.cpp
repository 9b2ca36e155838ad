/*
 * Tests the Original files tab of the settings window. Each test builds a WindowUnderTest, fills
 * it through show_originals, and finds a row delegate by its model index with row_at. It then
 * checks badges, button states, colours, glyphs, hover hints, emitted signals and list geometry.
 * OriginalRowStates runs one row per RowCase through a table of existence, folder, replaced-by and
 * active-set states. The signal tests spy on SettingsWindow signals and compare the row index each
 * one carries. row_at only sees delegates the list has created, so it is used after show_originals
 * or settle.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ui/window_fixtures.h"
#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

// A window on the Original files tab of a selected program.
void show_originals(WindowUnderTest& ui, std::vector<OriginalRow> rows, bool default_active = true) {
    // English goes first so every fixed text the tests compare is the English one, for example the
    // hint "Show in file manager".
    ui.window().set_ui_english(true);
    ui.window().set_program_name("Editor");
    // The set name and the default flag change together. When default_active is false, "Night
    // mode" is active, and an existing row with an empty third field gets the "Original active"
    // badge.
    ui.window().set_active_set_name(default_active ? "Default" : "Night mode");
    ui.window().set_default_set_active(default_active);
    ui.window().set_original_files(rows);
    // Tab 1 is the Original files tab. The page tests show that tab 0 holds the config sets.
    ui.window().set_program_tab(1);
    ui.window().set_selected_program_index(0);
    ui.settle();
}

// The list's row showing model row `index`, or null when it is not in view.
QQuickItem* row_at(WindowUnderTest& ui, int index) {
    // Scrolled-out rows have no delegate; the 40-row test asserts that fewer than 40 exist. So a
    // row outside the view is reported as missing even when the model holds it.
    for (QQuickItem* row : find_all(ui.item("originalFilesList"), "originalFileRow")) {
        if (row->property("index").toInt() == index) return row;
    }
    // ADD_FAILURE is non-fatal and the test goes on with a null pointer, so callers that
    // dereference the result need ASSERT_NE first, as the parameterized test does.
    ADD_FAILURE() << "no row " << index;
    return nullptr;
}

// Badge texts are collected in a fixed order: folder, missing, replaced-by, original-active.
// Expected lists must follow that order. A missing folder gives {"Folder", "Missing"}, and a
// missing file replaced by Night gives {"Missing", "← Night"}. Badges that are not shown are
// skipped.
QStringList badges_of(WindowUnderTest& ui, QQuickItem* row) {
    QStringList shown;
    for (const char* badge : {"folderBadge", "missingBadge", "replacedByBadge", "originalActiveBadge"}) {
        if (QQuickItem* found = ui.find(badge, row)) shown << text_of(ui.item("badgeText", found));
    }
    return shown;
}

// One table row: the single OriginalRow to show, whether the default set is active, and the badge
// texts expected in badges_of order.
struct RowCase {
    OriginalRow row;
    bool default_active;
    QStringList badges;
};

// Gives gtest a readable parameter name such as "a.json other set" in place of a byte dump.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.row.file_name << (c.default_active ? " default" : " other set"); }

class OriginalRowStates : public testing::TestWithParam<RowCase> {};

// Open and reveal follow the row's exists flag, while remove stays enabled even for a missing
// file.
TEST_P(OriginalRowStates, ShowTheirBadgesAndEnableOpenAndRevealOnlyForExistingOriginals) {
    const RowCase& c = GetParam();
    WindowUnderTest ui;
    show_originals(ui, {c.row}, c.default_active);
    QQuickItem* row = row_at(ui, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(badges_of(ui, row), c.badges);
    EXPECT_EQ(ui.item("openOriginalButton", row)->isEnabled(), c.row.exists);
    EXPECT_EQ(ui.item("revealOriginalButton", row)->isEnabled(), c.row.exists);
    EXPECT_TRUE(ui.item("removeOriginalButton", row)->isEnabled());
    // A missing entry turns both its name and its card border to the danger colours. An existing
    // one keeps the foreground text and the hairline border.
    EXPECT_EQ(colour_of(ui.item("originalFileName", row)), c.row.exists ? ui.theme().foreground() : ui.theme().danger());
    QObject* border = ui.item("originalRowCard", row)->property("border").value<QObject*>();
    EXPECT_EQ(colour_of(border), c.row.exists ? ui.theme().hairline() : ui.theme().danger_strong());
    // The glyph is one private-use code point, so the test compares it as a one-character string
    // built from QChar.
    EXPECT_EQ(ui.item("originalKindGlyph", row)->property("glyph").toString(),
              QString(QChar(c.row.is_folder ? 0xE8B7 : 0xE8A5)));
    EXPECT_EQ(ui.item("revealOriginalButton", row)->property("hint").toString(),
              c.row.is_folder ? "Show parent folder in file manager" : "Show in file manager");
}

// OriginalRow fields are positional: folder, file name, replaced-by set, exists, is_folder. With
// the default set active, an existing file shows no badge. With another set active, an empty
// replaced-by gives "Original active", and "Night" gives "← Night" in its place.
INSTANTIATE_TEST_SUITE_P(
    Rows, OriginalRowStates,
    testing::Values(RowCase{{"/d", "a.json", "", true, false}, true, {}},
                    RowCase{{"/d", "a.json", "", true, false}, false, {"Original active"}},
                    RowCase{{"/d", "a.json", "Night", true, false}, false, {"\u2190 Night"}},
                    RowCase{{"/d", "conf", "", true, true}, true, {"Folder"}},
                    RowCase{{"/d", "conf", "", false, true}, false, {"Folder", "Missing"}},
                    RowCase{{"/d", "a.json", "", false, false}, false, {"Missing"}},
                    RowCase{{"/d", "a.json", "Night", false, false}, false, {"Missing", "\u2190 Night"}}));

// sample_originals rows 2 and 3 are missing, so the last two clicks hit disabled buttons. Each spy
// then holds exactly one emission, carrying the clicked row's index. Remove still fires for
// missing row 3.
TEST(OriginalFileRow, ButtonsReportTheirRowsIndexAndDisabledOnesReportNothing) {
    WindowUnderTest ui;
    show_originals(ui, sample_originals(), false);
    QSignalSpy opened(&ui.window(), &SettingsWindow::open_original_file);
    QSignalSpy revealed(&ui.window(), &SettingsWindow::show_original_in_explorer);
    QSignalSpy removed(&ui.window(), &SettingsWindow::remove_original_file);

    ui.click(ui.item("openOriginalButton", row_at(ui, 1)));
    ui.click(ui.item("revealOriginalButton", row_at(ui, 0)));
    ui.click(ui.item("removeOriginalButton", row_at(ui, 3)));
    ui.click(ui.item("openOriginalButton", row_at(ui, 2)));    // missing: disabled
    ui.click(ui.item("revealOriginalButton", row_at(ui, 3)));  // missing: disabled

    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].toInt(), 1);
    ASSERT_EQ(revealed.count(), 1);
    EXPECT_EQ(revealed[0][0].toInt(), 0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].toInt(), 3);
}

// Press inside, drag 200 px up off the button, then release there. While the button is held it
// shows the pressed fill with no border, and the release away from it emits nothing.
TEST(OriginalFileRow, PressingRemoveAndDraggingOffShowsThePressedFillAndClicksNothing) {
    WindowUnderTest ui;
    show_originals(ui, sample_originals());
    QQuickItem* remove = ui.item("removeOriginalButton", row_at(ui, 0));
    QSignalSpy removed(&ui.window(), &SettingsWindow::remove_original_file);
    // (14, 14) is taken as a point inside the button's own coordinates.
    const QPoint inside = remove->mapToScene(QPointF(14, 14)).toPoint();
    const QPoint outside = inside + QPoint(0, -200);
    ui.hover_at(inside);
    QTest::mousePress(ui.quick_window(), Qt::LeftButton, {}, inside);
    ui.hover_at(outside);
    EXPECT_EQ(colour_of(remove), ui.theme().pressed_fill());
    EXPECT_EQ(remove->property("border").value<QObject*>()->property("width").toInt(), 0);
    QTest::mouseRelease(ui.quick_window(), Qt::LeftButton, {}, outside);
    ui.settle();
    EXPECT_EQ(removed.count(), 0);
}

// The hint stays set while the pointer moves straight from one button to the next. Hovering the
// name clears it, and a disabled button on missing row 2 leaves it empty.
TEST(OriginalFileRow, MovingFromButtonToButtonLeavesTheLastHintAndLeavingClearsIt) {
    WindowUnderTest ui;
    show_originals(ui, sample_originals());
    QQuickItem* row = row_at(ui, 0);
    ui.hover(ui.item("openOriginalButton", row));
    EXPECT_EQ(ui.hover_hint().text(), "Open current live file");
    ui.hover(ui.item("revealOriginalButton", row));
    EXPECT_EQ(ui.hover_hint().text(), "Show in file manager");
    ui.hover(ui.item("removeOriginalButton", row));
    EXPECT_EQ(ui.hover_hint().text(), "Remove from program (file stays on disk)");
    ui.hover(ui.item("originalFileName", row));
    EXPECT_EQ(ui.hover_hint().text(), "");
    // A disabled button writes nothing.
    ui.hover(ui.item("openOriginalButton", row_at(ui, 2)));
    EXPECT_EQ(ui.hover_hint().text(), "");
}

// Dropping the last row, whose remove button is under the pointer, must clear the hint that button
// wrote.
TEST(OriginalFileRow, RemovingTheRowUnderThePointerGivesUpItsHint) {
    WindowUnderTest ui;
    show_originals(ui, sample_originals());
    ui.hover(ui.item("removeOriginalButton", row_at(ui, 3)));
    ASSERT_EQ(ui.hover_hint().text(), "Remove from program (file stays on disk)");
    auto rows = sample_originals();
    rows.pop_back();
    ui.window().set_original_files(rows);
    ui.settle();
    EXPECT_EQ(ui.hover_hint().text(), "");
}

// With sample_originals no scroll bar shows: a row is the full list width and 6 px taller than its
// card. With 40 rows the bar appears and each row narrows by 14 px.
TEST(OriginalFilesList, RowsAreAsWideAsTheListLessTheScrollBarWhileItShows) {
    WindowUnderTest ui;
    show_originals(ui, sample_originals());
    QQuickItem* list = ui.item("originalFilesList");
    EXPECT_EQ(row_at(ui, 0)->width(), list->width());
    EXPECT_EQ(row_at(ui, 0)->height(), ui.item("originalRowCard", row_at(ui, 0))->height() + 6);

    std::vector<OriginalRow> many;
    for (int i = 0; i < 40; ++i) many.push_back({"/d", "file" + std::to_string(i), "", true, false});
    ui.window().set_original_files(many);
    ui.settle();
    EXPECT_EQ(row_at(ui, 0)->width(), list->width() - 14);
    // Only the rows in view exist.
    EXPECT_LT(find_all(list, "originalFileRow").size(), 40);
}

// After scrolling to contentY 600, replacing the model with one row changed keeps the scroll
// position. The pointer comparison checks that row 15 keeps the same delegate object and only its
// badges update.
TEST(OriginalFilesList, KeepsItsScrollPositionAndRowsWhenARefreshChangesOneRow) {
    WindowUnderTest ui;
    std::vector<OriginalRow> many;
    for (int i = 0; i < 40; ++i) many.push_back({"/d", "file" + std::to_string(i), "", true, false});
    show_originals(ui, many);
    auto* list = ui.item("originalFilesList");
    list->setProperty("contentY", 600);
    ui.settle();
    QQuickItem* row = row_at(ui, 15);
    many[15].exists = false;
    ui.window().set_original_files(many);
    ui.settle();
    EXPECT_EQ(list->property("contentY").toDouble(), 600);
    EXPECT_EQ(row_at(ui, 15), row);
    EXPECT_EQ(badges_of(ui, row), QStringList{"Missing"});
}

// A 300-character name gets cut, but the Missing badge still ends left of the open button and
// keeps at least its implicit width. The short "themes" name is not cut.
TEST(OriginalFileRow, ALongNameIsCutWhileItsBadgesStayWholeAndAShortOneIsNot) {
    WindowUnderTest ui;
    show_originals(ui, {{"/d", "themes", "", true, true},
                        {"/d", std::string(300, 'x') + ".json", "", false, true}});
    QQuickItem* short_name = ui.item("originalFileName", row_at(ui, 0));
    EXPECT_FALSE(short_name->property("truncated").toBool());
    QQuickItem* long_row = row_at(ui, 1);
    QQuickItem* long_name = ui.item("originalFileName", long_row);
    EXPECT_TRUE(long_name->property("truncated").toBool());
    QQuickItem* missing = ui.item("missingBadge", long_row);
    EXPECT_LE(scene_rect(missing).right(), scene_rect(ui.item("openOriginalButton", long_row)).left());
    EXPECT_GE(missing->width(), missing->implicitWidth());
}

}  // namespace
}  // namespace quendrel::test
