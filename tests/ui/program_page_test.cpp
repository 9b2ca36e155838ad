/*
 * Tests the program page: its two tabs with row counts, the active-set badge, the actions menu,
 * and the Original files page with its banner, empty hint, add buttons and translated texts. Each
 * test fills a named fixture through show_program, or fill_fixture directly, and then compares
 * items found by object name. A second namespace block holds PageAccessibility, which checks the
 * accessible role and name of one control per fixture entry. The expected counts and texts come
 * from those fixtures: "programs" gives three sets and four originals.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>

#include "ui/window_fixtures.h"
#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

// ASSERT_TRUE inside a void helper returns only from the helper. A failed fill is recorded, but
// the calling test carries on.
void show_program(WindowUnderTest& ui, const std::string& fixture = "programs") {
    ASSERT_TRUE(fill_fixture(ui.window(), fixture, true));
    ui.settle();
}

// Only the selected tab's page exists. Clicking a tab changes program_tab and moves the selected
// flag.
TEST(ProgramPage, TabsCountTheirRowsAndAClickSwitchesThePageAndTheSelection) {
    WindowUnderTest ui;
    show_program(ui);
    QQuickItem* sets_tab = ui.item("configSetsTab");
    QQuickItem* originals_tab = ui.item("originalFilesTab");
    EXPECT_EQ(sets_tab->property("count").toInt(), 3);
    EXPECT_EQ(originals_tab->property("count").toInt(), 4);
    EXPECT_TRUE(sets_tab->property("selected").toBool());
    EXPECT_NE(ui.find("configSetsPage"), nullptr);
    EXPECT_EQ(ui.find("originalFilesPage"), nullptr);

    ui.click(originals_tab);
    EXPECT_EQ(ui.window().program_tab(), 1);
    EXPECT_EQ(ui.find("configSetsPage"), nullptr);
    EXPECT_NE(ui.find("originalFilesPage"), nullptr);
    EXPECT_TRUE(originals_tab->property("selected").toBool());
    EXPECT_FALSE(sets_tab->property("selected").toBool());

    // The counts follow the models whichever tab is shown.
    ui.window().set_original_files({});
    ui.window().set_config_sets({{"", "Default", true, false}});
    ui.settle();
    EXPECT_EQ(originals_tab->property("count").toInt(), 0);
    EXPECT_EQ(sets_tab->property("count").toInt(), 1);

    ui.click(sets_tab);
    EXPECT_EQ(ui.window().program_tab(), 0);
    EXPECT_NE(ui.find("configSetsPage"), nullptr);
    EXPECT_EQ(ui.find("originalFilesPage"), nullptr);
}

// Indices 2 and −1 match neither tab, so neither page is created and neither tab is marked
// selected.
TEST(ProgramPage, ATabIndexOutsideBothTabsShowsNoPageAndNoSelectedTab) {
    WindowUnderTest ui;
    show_program(ui);
    for (int tab : {2, -1}) {
        ui.window().set_program_tab(tab);
        ui.settle();
        EXPECT_EQ(ui.find("configSetsPage"), nullptr) << tab;
        EXPECT_EQ(ui.find("originalFilesPage"), nullptr) << tab;
        EXPECT_FALSE(ui.item("configSetsTab")->property("selected").toBool()) << tab;
        EXPECT_FALSE(ui.item("originalFilesTab")->property("selected").toBool()) << tab;
    }
}

// kind 1 while another set is active, 0 for the default. An empty name leaves the German label
// with its trailing space, "Aktiv: ".
TEST(ProgramPage, TheBadgeNamesTheActiveSetNeutralForTheDefaultSetGreenOtherwise) {
    WindowUnderTest ui;
    show_program(ui);
    QQuickItem* badge = ui.item("programActiveSetBadge");
    EXPECT_EQ(text_of(badge), "Active: Night mode");
    EXPECT_EQ(badge->property("kind").toInt(), 1);
    ui.window().set_default_set_active(true);
    ui.window().set_active_set_name("");
    ui.window().set_ui_english(false);
    ui.settle();
    EXPECT_EQ(text_of(badge), "Aktiv: ");
    EXPECT_EQ(badge->property("kind").toInt(), 0);
}

// At 880 px a 200-character name is cut at least 10 px before the badge, allowing half a pixel.
// The badge keeps its full width, and the menu ends 18 px from the right edge.
TEST(ProgramPage, ALongNameIsCutAndTheMenuStaysAtTheRightEdge) {
    WindowUnderTest ui(880, 560);
    show_program(ui);
    ui.window().set_program_name(QString(200, 'W'));
    ui.settle();
    QQuickItem* name = ui.item("programPageName");
    QQuickItem* badge = ui.item("programActiveSetBadge");
    QQuickItem* menu = ui.item("programActionsMenu");
    EXPECT_TRUE(name->property("truncated").toBool());
    EXPECT_LE(scene_rect(name).right() + 10, scene_rect(badge).left() + 0.5);
    EXPECT_GE(badge->width(), badge->implicitWidth());
    EXPECT_EQ(scene_rect(menu).right(), 880 - 18);
}

// Invoking activated directly emits program_menu_action with the entry index, here 1 then 0, and
// the page remains.
TEST(ProgramPage, TheMenuReportsRenameAsZeroAndDeleteAsOne) {
    WindowUnderTest ui;
    show_program(ui);
    QQuickItem* menu = ui.item("programActionsMenu");
    EXPECT_EQ(menu->property("entries").toStringList(), (QStringList{"Rename", "Delete program"}));
    EXPECT_EQ(menu->property("destructive_index").toInt(), 1);
    QSignalSpy actions(&ui.window(), &SettingsWindow::program_menu_action);
    QMetaObject::invokeMethod(menu, "activated", Q_ARG(int, 1));
    QMetaObject::invokeMethod(menu, "activated", Q_ARG(int, 0));
    ASSERT_EQ(actions.count(), 2);
    EXPECT_EQ(actions[0][0].toInt(), 1);
    EXPECT_EQ(actions[1][0].toInt(), 0);
    EXPECT_NE(ui.find("programPage"), nullptr);
}

// While "Night mode" is active the banner sits 11 px above the card. Once the default set is
// active the banner goes away. The card then grows upward with the same bottom, its top 11 px
// under the lower of the add button and the explanation.
TEST(OriginalFilesPage, TheBannerStandsBetweenHeaderAndCardOnlyWhileAnotherSetIsActive) {
    WindowUnderTest ui;
    show_program(ui, "original-files");
    QQuickItem* banner = ui.item("activeSetBanner");
    EXPECT_EQ(text_of(ui.item("activeSetBannerText")),
              "\u201CNight mode\u201D is currently active \u2013 marked files contain the copied set version "
              "(originals are backed up in .quendrel).");
    const QRectF card = scene_rect(ui.item("originalFilesCard"));
    EXPECT_EQ(card.top(), scene_rect(banner).bottom() + 11);

    ui.window().set_default_set_active(true);
    ui.settle();
    EXPECT_EQ(ui.find("activeSetBanner"), nullptr);
    const QRectF header = scene_rect(ui.item("addOriginalFileButton"));
    const QRectF taller = scene_rect(ui.item("originalFilesCard"));
    EXPECT_EQ(taller.bottom(), card.bottom());
    EXPECT_EQ(taller.top(), std::max(header.bottom(), scene_rect(ui.item("originalFilesExplanation")).bottom()) + 11);
}

// With an empty list the hint replaces the list: it is inset 8 + 14 px from the card's top left
// and is 16 + 28 px narrower than the card. One original brings the list back.
TEST(OriginalFilesPage, TheEmptyHintAndTheListSwapAsTheFirstOriginalComesAndTheLastGoes) {
    WindowUnderTest ui;
    show_program(ui, "original-files");
    EXPECT_EQ(ui.find("originalFilesEmptyHint"), nullptr);
    ui.window().set_original_files({});
    ui.settle();
    EXPECT_EQ(ui.find("originalFilesList"), nullptr);
    QQuickItem* hint = ui.item("originalFilesEmptyHintText");
    const QRectF card = scene_rect(ui.item("originalFilesCard"));
    EXPECT_EQ(scene_rect(hint).topLeft(), card.topLeft() + QPointF(8 + 14, 8 + 14));
    EXPECT_EQ(hint->width(), card.width() - 16 - 28);
    ui.window().set_original_files({sample_originals()[0]});
    ui.settle();
    EXPECT_EQ(ui.find("originalFilesEmptyHint"), nullptr);
    EXPECT_NE(ui.find("originalFilesList"), nullptr);
}

// The folder button ends 18 px from the right edge with the file button 8 px before it. A
// 300-character program name is cut in the explanation, which ends at least 8 px before the file
// button.
TEST(OriginalFilesPage, TheAddButtonsInvokeTheirCallbacksAndSitAtTheRightEnd) {
    WindowUnderTest ui(880, 560);
    show_program(ui, "original-files");
    QSignalSpy files(&ui.window(), &SettingsWindow::add_original_file);
    QSignalSpy folders(&ui.window(), &SettingsWindow::add_original_folder);
    ui.click(ui.item("addOriginalFileButton"));
    ui.click(ui.item("addOriginalFolderButton"));
    ui.click(ui.item("addOriginalFolderButton"));
    EXPECT_EQ(files.count(), 1);
    EXPECT_EQ(folders.count(), 2);
    const QRectF file = scene_rect(ui.item("addOriginalFileButton"));
    const QRectF folder = scene_rect(ui.item("addOriginalFolderButton"));
    EXPECT_NEAR(folder.right(), 880 - 18, 0.5);
    EXPECT_NEAR(folder.left() - file.right(), 8, 1.0);
    EXPECT_EQ(file.height(), 30);
    // A long program name is cut in the explanatory line, not under the buttons.
    ui.window().set_program_name(QString(300, 'n'));
    ui.settle();
    QQuickItem* line = ui.item("originalFilesExplanation");
    EXPECT_TRUE(line->property("truncated").toBool());
    EXPECT_LE(scene_rect(line).right(), file.left() - 8);
}

// The pointer comparison shows the page is kept rather than rebuilt when the language changes. The
// German texts use the low-high quotes around the program and set names.
TEST(OriginalFilesPage, SwitchingTheLanguageChangesEveryTextInPlace) {
    WindowUnderTest ui;
    show_program(ui, "original-files");
    QQuickItem* page = ui.item("originalFilesPage");
    ui.window().set_program_name("Ed");
    ui.window().set_ui_english(false);
    ui.settle();
    EXPECT_EQ(ui.item("originalFilesPage"), page);
    EXPECT_EQ(text_of(ui.item("originalFilesHeading")), "Originaldateien und -ordner");
    EXPECT_EQ(text_of(ui.item("originalFilesExplanation")), "Die Dateien und Ordner, die \u201EEd\u201C tatsächlich liest.");
    EXPECT_EQ(text_of(ui.item("activeSetBannerText")),
              "Aktiv ist derzeit \u201ENight mode\u201C \u2013 markierte Dateien enthalten aktuell die aufkopierte "
              "Set-Version (Originale liegen gesichert in .quendrel).");
    EXPECT_EQ(ui.item("addOriginalFileButton")->property("text").toString(), "Datei hinzufügen");
    EXPECT_EQ(ui.item("addOriginalFolderButton")->property("text").toString(), "Ordner hinzufügen");
    EXPECT_EQ(ui.item("configSetsTab")->property("text").toString(), "Configsets");
    EXPECT_EQ(ui.item("originalFilesTab")->property("text").toString(), "Originaldateien");
    EXPECT_EQ(ui.item("programActionsMenu")->property("tooltip").toString(), "Programm umbenennen oder löschen");
}

}  // namespace
}  // namespace quendrel::test

namespace quendrel::test {
namespace {

// One accessible control: the fixture to load, the control's object name, and its expected role
// and accessible name. The lists expect an empty name.
struct Exposed {
    const char* fixture;
    const char* item;
    QAccessible::Role role;
    const char* name;
};

void PrintTo(const Exposed& e, std::ostream* os) { *os << e.item; }

class PageAccessibility : public testing::TestWithParam<Exposed> {};

TEST_P(PageAccessibility, ExposesTheRoleAndLabelOfEachControl) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), GetParam().fixture, true));
    ui.settle();
    QAccessibleInterface* exposed = QAccessible::queryAccessibleInterface(ui.item(GetParam().item));
    ASSERT_NE(exposed, nullptr);
    EXPECT_EQ(exposed->role(), GetParam().role);
    EXPECT_EQ(exposed->text(QAccessible::Name), GetParam().name);
}

// Only "recording" shows the hotkey prompt, and only "original-files" the row buttons and the
// folder text.
INSTANTIATE_TEST_SUITE_P(
    Controls, PageAccessibility,
    testing::Values(Exposed{"programs", "programActionsMenu", QAccessible::Button, "Rename or delete program"},
                    Exposed{"programs", "originalFilesTab", QAccessible::PageTab, "Original files"},
                    Exposed{"programs", "programPageName", QAccessible::StaticText, "Editor with a rather long program name that does not fit"},
                    Exposed{"programs", "newSetButton", QAccessible::Button, "New"},
                    Exposed{"programs", "editSetButton", QAccessible::Button, "Edit"},
                    Exposed{"programs", "hotkeyRecordButton", QAccessible::Button, "Change"},
                    Exposed{"programs", "removeHotkeyButton", QAccessible::Button, "Remove hotkey"},
                    Exposed{"programs", "setActionsMenu", QAccessible::Button, "Duplicate or delete set"},
                    Exposed{"programs", "configSetList", QAccessible::List, ""},
                    Exposed{"programs", "keyCapText", QAccessible::StaticText, "Ctrl"},
                    Exposed{"recording", "hotkeyPromptText", QAccessible::StaticText, "Press key combination \u2026"},
                    Exposed{"original-files", "addOriginalFileButton", QAccessible::Button, "Add file"},
                    Exposed{"original-files", "addOriginalFolderButton", QAccessible::Button, "Add folder"},
                    Exposed{"original-files", "openOriginalButton", QAccessible::Button, "Open"},
                    Exposed{"original-files", "revealOriginalButton", QAccessible::Button, "Show in file manager"},
                    Exposed{"original-files", "removeOriginalButton", QAccessible::Button, "Remove from program (file stays on disk)"},
                    Exposed{"original-files", "originalFilesList", QAccessible::List, ""},
                    Exposed{"original-files", "originalFolder", QAccessible::StaticText, "%XDG_CONFIG_HOME%/editor"}));

}  // namespace
}  // namespace quendrel::test
