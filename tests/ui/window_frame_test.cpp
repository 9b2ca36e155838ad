/*
 * Checks the main window frame against fixed geometry, colours, texts and callbacks. A fresh
 * WindowUnderTest starts in German with the welcome panel. Setters on its SettingsWindow change
 * the state, and settle lets the scene catch up before items are looked up by object name. Clicks
 * go through the fixture and are observed as SettingsWindow signals with QSignalSpy. Several tests
 * compare item pointers across refreshes to show that items are kept rather than rebuilt.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ui/window_fixtures.h"
#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

TEST(WindowFrame, AFreshWindowShowsReadyTheWelcomePanelAndNoDialog) {
    WindowUnderTest ui;
    EXPECT_EQ(ui.quick_window()->title(), "Quendrel");
    EXPECT_EQ(text_of(ui.item("statusMessage")), "Bereit");
    EXPECT_EQ(ui.item("statusGlyph")->property("glyph").toString(), QString(QChar(0xEC61)));
    EXPECT_EQ(ui.item("hotkeyGlyph")->property("glyph").toString(), QString(QChar(0xE765)));
    EXPECT_NE(ui.find("welcomePanel"), nullptr);
    EXPECT_EQ(ui.find("programPage"), nullptr);
    for (const char* dialog : {"programNameDialog", "setDialog", "aboutDialog"}) {
        EXPECT_EQ(ui.find(dialog), nullptr) << dialog;
    }
}

// Each of the two rounds builds a window, opens a dialog in it and destroys it, so anything left
// over from the first window would affect the second.
TEST(WindowFrame, CanBeBuiltAgainAfterItWasDestroyed) {
    for (int round = 0; round < 2; ++round) {
        WindowUnderTest ui;
        ui.window().set_program_dialog_open(true);
        ui.settle();
        EXPECT_NE(ui.find("programNameDialog"), nullptr);
    }
}

// One window size, with the content width and main height it must produce: width − 197 and height
// − 31, so 880 × 560 gives 683 × 529.
struct FrameGeometry {
    int width, height;
    int content_width, main_height;
};

void PrintTo(const FrameGeometry& g, std::ostream* os) { *os << g.width << 'x' << g.height; }

class WindowFrameGeometry : public testing::TestWithParam<FrameGeometry> {};

TEST_P(WindowFrameGeometry, SidebarKeepsItsWidthAndTheContentTakesTheRest) {
    const FrameGeometry& size = GetParam();
    WindowUnderTest ui(size.width, size.height);
    EXPECT_EQ(ui.quick_window()->minimumSize(), QSize(880, 560));

    // The sidebar is 196 wide, the separator 1, and the content area starts at 197. The 30 px
    // status bar runs along the bottom of the full window.
    EXPECT_EQ(scene_rect(ui.item("sidebar")), QRectF(0, 0, 196, size.main_height));
    EXPECT_EQ(scene_rect(ui.item("sidebarSeparator")), QRectF(196, 0, 1, size.main_height));
    EXPECT_EQ(scene_rect(ui.item("contentArea")), QRectF(197, 0, size.content_width, size.main_height));
    EXPECT_EQ(scene_rect(ui.item("statusBar")), QRectF(0, size.height - 30, size.width, 30));

    // The sidebar column: 12 px padding, 9 px apart, the list taking what the rest leaves.
    const QRectF header = scene_rect(ui.item("addProgramButton"));
    // 154 = 196 − 12 − 30, so the add button is right-aligned inside the 12 px padding. The list
    // starts below it at 12 + 30 + 9 = 51 and is 196 − 24 = 172 wide.
    EXPECT_EQ(header, QRectF(154, 12, 30, 30));
    const QRectF list = scene_rect(ui.item("programList"));
    EXPECT_EQ(list.x(), 12);
    EXPECT_EQ(list.width(), 172);
    EXPECT_EQ(list.y(), 12 + 30 + 9);
    const QRectF help = scene_rect(ui.item("helpButton"));
    const QRectF about = scene_rect(ui.item("aboutButton"));
    EXPECT_EQ(help.bottom(), size.main_height - 12);
    EXPECT_EQ(help.height(), 30);
    EXPECT_EQ(help.x(), 12);
    EXPECT_EQ(about.right(), 184);
    EXPECT_EQ(about.x() - help.right(), 6);
    const QRectF language = scene_rect(ui.item("languageChoice"));
    // The language choice sits 9 px above the help button. Its segments are inset by 2 px, so the
    // first starts at x 14 and is 28 − 4 = 24 high.
    EXPECT_EQ(language, QRectF(12, help.y() - 9 - 28, 172, 28));
    const QRectF segment = scene_rect(ui.item("languageSegment0"));
    EXPECT_EQ(segment.y(), language.y() + 2);
    EXPECT_EQ(segment.height(), 24);
    EXPECT_EQ(segment.x(), 14);
    const QRectF autostart = scene_rect(ui.item("autostartCheckBox"));
    EXPECT_GE(autostart.height(), 18);
    EXPECT_EQ(autostart.bottom() + 9, language.y());
    // The list and the autostart box are 9 + 1 + 9 = 19 px apart.
    EXPECT_EQ(list.bottom() + 9 + 1 + 9, autostart.y());
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowFrameGeometry,
                         testing::Values(FrameGeometry{880, 560, 683, 529}, FrameGeometry{1040, 700, 843, 669}));

TEST(WindowFrame, ProgramRowsAreStackedAt48PxAndLongNamesAreElided) {
    WindowUnderTest ui;
    ui.window().set_programs(sample_programs());
    ui.settle();
    QQuickItem* list = ui.item("programList");
    const QList<QQuickItem*> names = find_all(list, "programName");
    ASSERT_EQ(names.size(), 3);
    for (QQuickItem* name : names) {
        // The row delegate is three parents above the name text. Its index property sets where the
        // row must stand, 48 px per row from the list's top.
        const int index = name->parentItem()->parentItem()->parentItem()->property("index").toInt();
        const QQuickItem* row = name->parentItem()->parentItem()->parentItem();
        EXPECT_EQ(row->height(), 48);
        EXPECT_EQ(scene_rect(row).y() - scene_rect(list).y(), 48 * index);
        // Only the second sample program has a name too long for its row.
        EXPECT_EQ(name->property("truncated").toBool(), index == 1) << index;
    }
}

TEST(WindowFrame, ALongStatusIsElidedWhileTheHotkeySummaryStaysWhole) {
    WindowUnderTest ui(880, 560);
    // The failure fixture writes a long English status and unavailable hotkeys, both marked not
    // ok, so both turn to the danger colour.
    fill_fixture(ui.window(), "failure", true);
    ui.settle();
    QQuickItem* message = ui.item("statusMessage");
    QQuickItem* hotkey = ui.item("hotkeyText");
    EXPECT_TRUE(message->property("truncated").toBool());
    EXPECT_NEAR(hotkey->width(), hotkey->implicitWidth(), 1.0);
    // 880 − 14: the hotkey summary keeps its full implicit width and ends 14 px from the right
    // edge, and the status message is elided in the space that remains.
    EXPECT_EQ(scene_rect(hotkey).right(), 880 - 14);
    EXPECT_EQ(ui.item("statusGlyph")->property("glyph").toString(), QString(QChar(0xE7BA)));
    EXPECT_EQ(colour_of(ui.item("statusGlyph")), ui.theme().danger());
    EXPECT_EQ(colour_of(hotkey), ui.theme().danger());
    EXPECT_EQ(hotkey->property("font").value<QFont>().weight(), QFont::DemiBold);
}

TEST(WindowFrame, SwitchesItsColoursLiveWithTheScheme) {
    WindowUnderTest ui;
    QQuickItem* sidebar = ui.item("sidebar");
    QQuickItem* glyph = ui.item("statusGlyph");
    EXPECT_EQ(colour_of(sidebar), QColor("#ececec"));
    EXPECT_EQ(colour_of(glyph), QColor("#0f7b0f"));
    EXPECT_EQ(colour_of(ui.quick_window()), QColor("#fafafa"));

    // Forcing the dark scheme must recolour existing items in place, which is why the items
    // fetched before the switch are the ones checked.
    ui.theme().force_scheme(true);
    ui.settle();
    EXPECT_EQ(colour_of(sidebar), QColor("#202020"));
    EXPECT_EQ(colour_of(glyph), QColor("#6ccb5f"));
    EXPECT_EQ(colour_of(ui.item("sidebarSeparator")).rgba(), 0x17ffffffu);
    EXPECT_EQ(colour_of(ui.quick_window()), QColor("#1c1c1c"));
    EXPECT_EQ(colour_of(ui.item("stepCard1")), QColor("#272727"));
}

TEST(WindowFrame, TextsFollowTheLanguageFlag) {
    WindowUnderTest ui;
    struct Expected {
        const char* item;
        const char* german;
        const char* english;
    };
    const Expected texts[] = {
        {"sidebarHeader", "Programme", "Programs"},
        {"autostartCheckBox", "Beim Anmelden starten", "Start at login"},
        {"welcomeTitle", "Willkommen bei Quendrel", "Welcome to Quendrel"},
        {"addFirstProgramButton", "Erstes Programm anlegen", "Add first program"},
        {"quickGuideButton", "Kurzanleitung lesen", "Read quick guide"},
        {"helpButton", "Hilfe", "Help"},
        {"aboutButton", "Über", "About"},
    };
    // Switching back to German after English checks that the texts revert, not only that they
    // start out right.
    for (bool english : {false, true, false}) {
        ui.window().set_ui_english(english);
        ui.settle();
        for (const Expected& text : texts) {
            EXPECT_EQ(text_of(ui.item(text.item)), english ? text.english : text.german) << text.item;
        }
    }
}

// One clickable item, the SettingsWindow method its click must emit, and the arguments that
// emission must carry.
struct ClickCase {
    const char* item;
    const char* callback;
    QVariantList arguments;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.item; }

class WindowClicks : public testing::TestWithParam<ClickCase> {};

TEST_P(WindowClicks, InvokeTheirCallbackOnce) {
    WindowUnderTest ui;
    ui.window().set_programs(sample_programs());
    ui.settle();
    const QByteArray signature = QByteArray(GetParam().callback);
    const QMetaObject* meta = ui.window().metaObject();
    QMetaMethod method;
    // Searches only the methods SettingsWindow itself declares, from methodOffset on, matching by
    // name alone. If several share the name, the last one wins. If none matches, method stays
    // invalid and the next assert fails.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == signature) method = meta->method(i);
    }
    ASSERT_TRUE(method.isValid());
    QSignalSpy spy(&ui.window(), method);
    ui.click(ui.item(GetParam().item));
    ASSERT_EQ(spy.count(), 1);
    // Requires exactly one emission, so a click that also fired through a second path would give a
    // count of 2.
    EXPECT_EQ(spy.first(), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, WindowClicks,
    testing::Values(ClickCase{"addProgramButton", "new_program", {}}, ClickCase{"helpButton", "open_help", {}},
                    ClickCase{"aboutButton", "show_about", {}},
                    ClickCase{"languageSegment0", "language_selected", {0}},
                    ClickCase{"languageSegment1", "language_selected", {1}},
                    ClickCase{"languageSegment2", "language_selected", {2}},
                    ClickCase{"addFirstProgramButton", "new_program", {}},
                    ClickCase{"quickGuideButton", "open_help", {}}));

TEST(WindowFrame, ClickingAProgramRowSelectsItsIndexEvenWhenAlreadySelected) {
    WindowUnderTest ui;
    ui.window().set_programs(sample_programs());
    ui.window().set_selected_program_index(2);
    ui.settle();
    QSignalSpy selections(&ui.window(), &SettingsWindow::select_program);
    QQuickItem* list = ui.item("programList");
    // Clicks 60 px in, at the middle of row index (48 × index + 24). Row 2 is clicked while
    // already selected and must still emit.
    for (int index : {1, 2}) ui.click_at(scene_rect(list).topLeft() + QPointF(60, 48 * index + 24));
    ASSERT_EQ(selections.count(), 2);
    EXPECT_EQ(selections[0].first().toInt(), 1);
    EXPECT_EQ(selections[1].first().toInt(), 2);
}

TEST(WindowFrame, TheAutostartBoxFlipsAtOnceAndFollowsTheNextRefresh) {
    WindowUnderTest ui;
    QSignalSpy toggles(&ui.window(), &SettingsWindow::autostart_toggled);
    QQuickItem* box = ui.item("autostartCheckBox");
    ui.click(box, QPointF(9, box->height() / 2));
    // The box flips at once, before any controller answer. The setters below then show that the
    // controller's value replaces what the click set.
    EXPECT_TRUE(ui.window().autostart_enabled());
    ASSERT_EQ(toggles.count(), 1);
    EXPECT_EQ(toggles.first().first().toBool(), true);

    ui.window().set_autostart_enabled(false);  // the refresh found the change failed
    ui.settle();
    EXPECT_FALSE(box->property("checked").toBool());
    ui.window().set_autostart_enabled(true);
    ui.settle();
    EXPECT_TRUE(box->property("checked").toBool());
}

TEST(WindowFrame, TheContentAreaHoldsExactlyOneOfWelcomePanelAndProgramPage) {
    WindowUnderTest ui;
    ui.window().set_programs(sample_programs());
    ui.window().set_selected_program_index(0);
    ui.settle();
    // The same pointer is checked again later, to show that switching programs reuses this page.
    // Only index -1 removes it and brings back the welcome panel.
    QQuickItem* page = ui.find("programPage");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ui.find("welcomePanel"), nullptr);
    EXPECT_EQ(scene_rect(page), scene_rect(ui.item("contentArea")));

    ui.window().set_selected_program_index(2);  // another program keeps the same page
    ui.settle();
    EXPECT_EQ(ui.find("programPage"), page);

    ui.window().set_selected_program_index(-1);
    ui.settle();
    EXPECT_EQ(ui.find("programPage"), nullptr);
    EXPECT_NE(ui.find("welcomePanel"), nullptr);
}

TEST(WindowFrame, ARefreshWithTheSameProgramsKeepsTheirRows) {
    WindowUnderTest ui;
    std::vector<ProgramRow> programs = sample_programs();
    ui.window().set_programs(programs);
    ui.settle();
    // Names are sorted by scene y so the before and after lists line up by index. Equal lists mean
    // the same item objects were kept and only the third row's text changed.
    auto rows = [&] {
        QList<QQuickItem*> names = find_all(ui.item("programList"), "programName");
        std::sort(names.begin(), names.end(),
                  [](QQuickItem* a, QQuickItem* b) { return scene_rect(a).y() < scene_rect(b).y(); });
        return names;
    };
    const QList<QQuickItem*> before = rows();
    programs[2].name = "Terminal (renamed)";
    ui.window().set_programs(programs);
    ui.settle();
    const QList<QQuickItem*> after = rows();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after, before);
    EXPECT_EQ(text_of(after[2]), "Terminal (renamed)");
}

TEST(WindowFrame, AlongListScrollsInsideItsBoxAndCreatesOnlyTheRowsInView) {
    WindowUnderTest ui(880, 560);
    std::vector<ProgramRow> programs;
    // 60 rows at 48 px need 2880 px, far more than the list gets in a 529 px main area, so only
    // some rows can be created.
    for (int i = 0; i < 60; ++i) programs.push_back({"Default", "Program " + std::to_string(i), true});
    ui.window().set_programs(programs);
    ui.settle();
    QQuickItem* list = ui.item("programList");
    const QList<QQuickItem*> rows = find_all(list, "programName");
    EXPECT_GE(list->height(), 50);
    EXPECT_LT(rows.size(), 60);
    EXPECT_GE(rows.size(), static_cast<qsizetype>(list->height() / 48));
    // The help button stays 12 px above the bottom of the 529 px main area, so the long list does
    // not push the sidebar's lower controls down.
    EXPECT_EQ(scene_rect(ui.item("helpButton")).bottom(), 529 - 12);
}

}  // namespace
}  // namespace quendrel::test
