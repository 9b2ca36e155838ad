/*
 * Tests the modal overlays of the settings window: the program name dialog, the set dialog and the
 * about dialog. The controller opens and closes each one through its set_*_open setter. A dialog
 * emits save or close signals but stays until the controller sets it closed. The tests check
 * focus, how the name field and program_dialog_name follow each other, the backdrop that blocks
 * input, card size and centring, and the stacking order when all three are open.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

// Walks up the parent chain. It is true when item is ancestor itself or below it, and false for a
// null item.
bool is_inside(const QQuickItem* item, const QQuickItem* ancestor) {
    for (; item != nullptr; item = item->parentItem()) {
        if (item == ancestor) return true;
    }
    return false;
}

// The field and program_dialog_name follow each other both ways: typing updates the property and a
// new property value replaces the field text. Return then saves whatever the property holds, here
// "Replaced".
TEST(ProgramNameDialog, OpensWithFocusInItsNameFieldWhichIsTheWindowProperty) {
    WindowUnderTest ui;
    ui.window().set_program_dialog_name("Editor");
    ui.window().set_program_dialog_open(true);
    ui.settle();
    QQuickItem* field = ui.item("programNameField");
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(text_of(field), "Editor");

    ui.type("X");
    EXPECT_EQ(ui.window().program_dialog_name(), "EditorX");
    ui.window().set_program_dialog_name("Replaced");
    ui.settle();
    EXPECT_EQ(text_of(field), "Replaced");

    QSignalSpy saves(&ui.window(), &SettingsWindow::save_program_dialog);
    ui.key(Qt::Key_Return);
    ASSERT_EQ(saves.count(), 1);
    EXPECT_EQ(saves.first().first().toString(), "Replaced");
}

// Escape only asks to close. The signal fires once, the text is untouched, and the dialog
// disappears only after set_program_dialog_open(false).
TEST(ProgramNameDialog, EscapeInTheNameFieldClosesItOnceAndLeavesTheText) {
    WindowUnderTest ui;
    ui.window().set_program_dialog_name("Editor");
    ui.window().set_program_dialog_open(true);
    ui.settle();
    QSignalSpy closes(&ui.window(), &SettingsWindow::close_program_dialog);
    ui.key(Qt::Key_Escape);
    EXPECT_EQ(closes.count(), 1);
    EXPECT_EQ(ui.window().program_dialog_name(), "Editor");
    EXPECT_EQ(text_of(ui.item("programNameField")), "Editor");

    ui.window().set_program_dialog_open(false);  // the controller's answer
    ui.settle();
    EXPECT_EQ(ui.find("programNameDialog"), nullptr);
}

// Text typed into the first dialog does not survive closing. The reopened dialog shows the
// controller's empty name and has focus in its field again.
TEST(Overlays, ReopeningBuildsAFreshDialogShowingWhatTheControllerSet) {
    WindowUnderTest ui;
    ui.window().set_program_dialog_open(true);
    ui.settle();
    ui.type("typed");
    ui.window().set_program_dialog_open(false);
    ui.settle();
    ui.window().set_program_dialog_name("");
    ui.window().set_program_dialog_open(true);
    ui.settle();
    EXPECT_EQ(text_of(ui.item("programNameField")), "");
    EXPECT_TRUE(ui.item("programNameField")->hasActiveFocus());
}

// The add button lies under the backdrop. Neither a click nor a hover reaches it, and the about
// dialog does not close.
TEST(Overlays, TheBackdropSwallowsClicksAndTheAboutDialogTakesTheFocus) {
    WindowUnderTest ui;
    ui.window().set_about_open(true);
    ui.settle();
    QQuickItem* about = ui.item("aboutDialog");
    QQuickItem* add = ui.item("addProgramButton");
    EXPECT_TRUE(is_inside(ui.quick_window()->activeFocusItem(), about));

    QSignalSpy new_program(&ui.window(), &SettingsWindow::new_program);
    QSignalSpy close(&ui.window(), &SettingsWindow::close_about);
    ui.click(add);
    ui.hover(add);
    EXPECT_EQ(new_program.count(), 0);
    EXPECT_EQ(close.count(), 0);
    EXPECT_EQ(ui.hover_hint().text(), "");
    EXPECT_NE(ui.find("aboutDialog"), nullptr);
}

// open is a pointer to the setter that shows the dialog, called through .* in the test. Only the
// card's x and width are compared; its vertical centring is checked instead of y.
struct CardCase {
    void (SettingsWindow::*open)(bool);
    const char* dialog;
    int window_width, window_height;
    QRectF card;  // height left out where the content decides it
};

void PrintTo(const CardCase& c, std::ostream* os) { *os << c.dialog << ' ' << c.window_width << 'x' << c.window_height; }

class DialogCards : public testing::TestWithParam<CardCase> {};

TEST_P(DialogCards, AreCentredAndNoWiderThanTheirLimit) {
    const CardCase& c = GetParam();
    WindowUnderTest ui(c.window_width, c.window_height);
    (ui.window().*c.open)(true);
    ui.settle();
    QQuickItem* dialog = ui.item(c.dialog);
    EXPECT_EQ(scene_rect(dialog), QRectF(0, 0, c.window_width, c.window_height));
    EXPECT_EQ(scene_rect(ui.item("backdrop", dialog)), scene_rect(dialog));
    // rgba() packs alpha in the top byte, so the backdrop is black with alpha 0x90.
    EXPECT_EQ(colour_of(ui.item("backdrop", dialog)).rgba(), 0x90000000u);
    const QRectF card = scene_rect(ui.item("dialogCard", dialog));
    EXPECT_EQ(card.x(), c.card.x());
    EXPECT_EQ(card.width(), c.card.width());
    // Half a pixel of tolerance on the vertical centre.
    EXPECT_NEAR(card.center().y(), c.window_height / 2.0, 0.5);
}

// Cards are centred horizontally. At 880 px wide, the 440 px name card sits at (880 − 440) / 2 =
// 220, the 740 px set card at 70, and the 500 px about card at 190. At 1040 px the set card moves
// to 150.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DialogCards,
    testing::Values(CardCase{&SettingsWindow::set_program_dialog_open, "programNameDialog", 880, 560, {220, 0, 440, 0}},
                    CardCase{&SettingsWindow::set_set_dialog_open, "setDialog", 880, 560, {70, 0, 740, 0}},
                    CardCase{&SettingsWindow::set_about_open, "aboutDialog", 880, 560, {190, 0, 500, 0}},
                    CardCase{&SettingsWindow::set_set_dialog_open, "setDialog", 1040, 700, {150, 0, 740, 0}}));

// Each dialog's parent is a direct child of the content item, so its index there gives the
// stacking order. childAt returns the topmost child at (10, 10), the about layer, and a click
// there closes neither dialog below it.
TEST(Overlays, AllThreeDialogsStackWithTheAboutDialogOnTop) {
    WindowUnderTest ui;
    ui.window().set_program_dialog_open(true);
    ui.window().set_set_dialog_open(true);
    ui.window().set_about_open(true);
    ui.settle();
    const QList<QQuickItem*> layers = ui.quick_window()->contentItem()->childItems();
    const qsizetype name = layers.indexOf(ui.item("programNameDialog")->parentItem());
    const qsizetype set = layers.indexOf(ui.item("setDialog")->parentItem());
    const qsizetype about = layers.indexOf(ui.item("aboutDialog")->parentItem());
    EXPECT_GE(name, 0);
    EXPECT_LT(name, set);
    EXPECT_LT(set, about);
    EXPECT_EQ(ui.quick_window()->contentItem()->childAt(10, 10), layers[about]);

    QSignalSpy set_closes(&ui.window(), &SettingsWindow::close_set_dialog);
    QSignalSpy name_closes(&ui.window(), &SettingsWindow::close_program_dialog);
    ui.click_at(QPointF(10, 10));
    EXPECT_EQ(set_closes.count() + name_closes.count(), 0);
}

// A content height of 800 exceeds the 560 px window. The card is limited to 560 − 40 = 520 and
// centred at y = 20.
TEST(Overlays, ANameDialogTallerThanTheWindowAllowsGetsACardFortyPixelsShort) {
    WindowUnderTest ui(880, 560);
    ui.window().set_program_dialog_open(true);
    ui.settle();
    QQuickItem* dialog = ui.item("programNameDialog");
    dialog->setProperty("contentHeight", 800);
    ui.settle();
    EXPECT_EQ(scene_rect(ui.item("dialogCard", dialog)), QRectF(220, 20, 440, 520));
}

}  // namespace
}  // namespace quendrel::test
