/*
 * Tests the program name dialog on its own. OpenNameDialog opens it with a German title and a
 * given name, and never sets the language, so fixed texts start out German. The tests check that
 * the buttons, keys and accessible press action emit save or close with the text exactly as typed,
 * while the dialog stays until the controller closes it. They also cover focus and Tab order,
 * switching languages, card layout at three window sizes, which control writes a hover hint, and
 * dark-scheme colours.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>

#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

// Opens the dialog in the constructor and exposes the window as the public member ui. With the
// default 1040x700 size the card is centred in a larger window.
class OpenNameDialog {
public:
    explicit OpenNameDialog(const QString& name = "Editor", int width = 1040, int height = 700) : ui(width, height) {
        ui.window().set_program_dialog_title("Neues Programm");
        ui.window().set_program_dialog_name(name);
        ui.window().set_program_dialog_open(true);
        ui.settle();
    }
    WindowUnderTest ui;
};

// saves selects which signal the button must emit twice: save when true, close otherwise.
struct ButtonCase {
    const char* button;
    bool saves;  // else it closes
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.button; }

class ProgramNameDialogButtons : public testing::TestWithParam<ButtonCase> {};

// A click plus an accessible press give two emissions. Leading and trailing spaces pass through
// unchanged, and the dialog stays open.
TEST_P(ProgramNameDialogButtons, ClickAndDefaultActionInvokeTheirCallbackWithTheTextAsTyped) {
    OpenNameDialog open("  spaced name ");
    WindowUnderTest& ui = open.ui;
    QSignalSpy saves(&ui.window(), &SettingsWindow::save_program_dialog);
    QSignalSpy closes(&ui.window(), &SettingsWindow::close_program_dialog);
    QQuickItem* button = ui.item(GetParam().button);
    ui.click(button);
    QAccessibleInterface* exposed = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(exposed->actionInterface(), nullptr);
    exposed->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ui.settle();

    EXPECT_EQ(saves.count(), GetParam().saves ? 2 : 0);
    EXPECT_EQ(closes.count(), GetParam().saves ? 0 : 2);
    for (const QList<QVariant>& save : saves) EXPECT_EQ(save.first().toString(), "  spaced name ");
    EXPECT_NE(ui.find("programNameDialog"), nullptr);  // only the controller closes it
}

INSTANTIATE_TEST_SUITE_P(Buttons, ProgramNameDialogButtons,
                         testing::Values(ButtonCase{"dialogSaveButton", true}, ButtonCase{"dialogCancelButton", false},
                                         ButtonCase{"dialogCloseButton", false}));

TEST(ProgramNameDialog, SavesAnEmptyFieldToo) {
    OpenNameDialog open("");
    QSignalSpy saves(&open.ui.window(), &SettingsWindow::save_program_dialog);
    // Key_Enter from the keypad saves like Return, and an empty name is emitted as is.
    open.ui.key(Qt::Key_Enter);
    open.ui.click(open.ui.item("dialogSaveButton"));
    ASSERT_EQ(saves.count(), 2);
    EXPECT_EQ(saves[0].first().toString(), "");
    EXPECT_EQ(saves[1].first().toString(), "");
}

// A click on the key hint takes focus off the field. Return and typing then do nothing, but Escape
// still closes once. A backdrop click does not close, and clicking the field brings Return back.
TEST(ProgramNameDialog, AClickBesideTheFieldKeepsEscapeButEnterWaitsForTheField) {
    OpenNameDialog open;
    WindowUnderTest& ui = open.ui;
    QSignalSpy saves(&ui.window(), &SettingsWindow::save_program_dialog);
    QSignalSpy closes(&ui.window(), &SettingsWindow::close_program_dialog);
    QQuickItem* field = ui.item("programNameField");

    ui.click(ui.item("dialogKeyHint"));  // on the card, beside every control
    EXPECT_FALSE(field->hasActiveFocus());
    ui.key(Qt::Key_Return);
    ui.type("z");
    EXPECT_EQ(saves.count(), 0);
    EXPECT_EQ(ui.window().program_dialog_name(), "Editor");
    ui.key(Qt::Key_Escape);
    EXPECT_EQ(closes.count(), 1);

    ui.click_at(QPointF(5, 5));  // on the backdrop
    EXPECT_EQ(closes.count(), 1);
    ui.click(field);
    ui.key(Qt::Key_Return);
    EXPECT_EQ(saves.count(), 1);
}

// Tab and Backtab each move four steps. Focus never leaves the dialog and lands on the field on
// every odd step, so it alternates between the field and a stop that is not the field.
TEST(ProgramNameDialog, TabMovesBetweenTheFieldAndTheDialogAndNeverLeavesIt) {
    OpenNameDialog open;
    WindowUnderTest& ui = open.ui;
    QQuickItem* dialog = ui.item("programNameDialog");
    QQuickItem* field = ui.item("programNameField");
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        for (int step = 0; step < 4; ++step) {
            ui.key(key);
            QQuickItem* focused = ui.quick_window()->activeFocusItem();
            ASSERT_NE(focused, nullptr);
            EXPECT_TRUE(dialog->isAncestorOf(focused)) << focused->objectName().toStdString();
            EXPECT_EQ(field->hasActiveFocus(), step % 2 == 1);
        }
    }
}

TEST(ProgramNameDialog, SwitchesEveryFixedTextWithTheLanguage) {
    OpenNameDialog open;
    WindowUnderTest& ui = open.ui;
    struct Shown {
        const char* item;
        const char* property;
        const char* german;
        const char* english;
    };
    const Shown texts[] = {
        {"programNameField", "placeholderText", "Name des Programms", "Program name"},
        {"dialogKeyHint", "text", "Esc Abbrechen · Enter Speichern", "Esc Cancel · Enter Save"},
        {"dialogCancelButton", "text", "Abbrechen", "Cancel"},
        {"dialogSaveButton", "text", "Speichern", "Save"},
        {"dialogCloseButton", "hint", "Schließen (Esc)", "Close (Esc)"},
        {"dialogTitle", "text", "Neues Programm", "Neues Programm"},  // the controller's text
    };
    // German, then English, then German again, so the switch back is checked as well. The title is
    // the controller's text and never changes.
    for (bool english : {false, true, false}) {
        ui.window().set_ui_english(english);
        ui.settle();
        for (const Shown& shown : texts) {
            EXPECT_EQ(ui.item(shown.item)->property(shown.property).toString(),
                      QString::fromUtf8(english ? shown.english : shown.german))
                << shown.item;
        }
        QAccessibleInterface* close = QAccessible::queryAccessibleInterface(ui.item("dialogCloseButton"));
        EXPECT_EQ(close->text(QAccessible::Name), english ? "Close (Esc)" : "Schließen (Esc)");
    }
}

struct NameCardCase {
    int width, height;
    QRectF card;
};

void PrintTo(const NameCardCase& c, std::ostream* os) { *os << c.width << 'x' << c.height; }

class ProgramNameDialogCard : public testing::TestWithParam<NameCardCase> {};

// Inside 20 px of padding: the 28 px close button sits at the top right, the field 14 px below it,
// and the 30 px save button 14 px below the field. Cancel sits 8 px left of save. The field must
// be at least min(160, card width − 40) wide and 32 tall.
TEST_P(ProgramNameDialogCard, FitsItsRowsIntoTheCardAndKeepsTheFieldUsable) {
    const NameCardCase& c = GetParam();
    OpenNameDialog open("Editor", c.width, c.height);
    WindowUnderTest& ui = open.ui;
    const QRectF card = expect_centred_card(ui, c.card);
    const QRectF field = scene_rect(ui.item("programNameField"));
    EXPECT_EQ(field.x(), card.x() + 20);
    EXPECT_GE(field.width(), std::min(160.0, card.width() - 40));
    EXPECT_GE(field.height(), 32);
    // Title row, field and footer are 14 apart inside 20 px of padding.
    const QRectF close = scene_rect(ui.item("dialogCloseButton"));
    const QRectF save = scene_rect(ui.item("dialogSaveButton"));
    EXPECT_NEAR(close.top(), card.top() + 20, 1);
    EXPECT_EQ(close.right(), card.right() - 20);
    EXPECT_EQ(close.size(), QSizeF(28, 28));
    EXPECT_EQ(field.top(), close.bottom() + 14);
    EXPECT_EQ(save.top(), field.bottom() + 14);
    EXPECT_EQ(save.height(), 30);
    EXPECT_EQ(save.right(), card.right() - 20);
    EXPECT_NEAR(card.bottom(), save.bottom() + 20, 1);
    EXPECT_EQ(scene_rect(ui.item("dialogCancelButton")).right(), save.left() - 8);
}

// 1600 px wide: (1600 − 440) / 2 = 580. At 300 px the card shrinks to 300 − 2·20 = 260 at x 20,
// and the field must still be at least 160 px wide.
INSTANTIATE_TEST_SUITE_P(Sizes, ProgramNameDialogCard,
                         testing::Values(NameCardCase{880, 560, {220, 0, 440, 0}},
                                         NameCardCase{1600, 1000, {580, 0, 440, 0}},
                                         NameCardCase{300, 560, {20, 0, 260, 0}}));

// Only the close button writes a hint, in German because the language was never set.
TEST(ProgramNameDialog, OnlyTheCloseButtonWritesAHint) {
    OpenNameDialog open;
    WindowUnderTest& ui = open.ui;
    ui.hover(ui.item("dialogCloseButton"));
    EXPECT_EQ(ui.hover_hint().text(), "Schließen (Esc)");
    ui.hover(ui.item("dialogCancelButton"));
    EXPECT_EQ(ui.hover_hint().text(), "");
    ui.hover(ui.item("dialogSaveButton"));
    EXPECT_EQ(ui.hover_hint().text(), "");
}

// force_scheme(true) switches to the dark scheme, whose colours the test compares literally.
TEST(ProgramNameDialog, SaveIsBlackOnTheLightAccentInTheDarkScheme) {
    OpenNameDialog open;
    WindowUnderTest& ui = open.ui;
    ui.theme().force_scheme(true);
    ui.settle();
    QQuickItem* save = ui.item("dialogSaveButton");
    EXPECT_EQ(colour_of(save), QColor("#60cdff"));
    EXPECT_EQ(colour_of(ui.item("buttonLabel", save)), QColor("#000000"));
    EXPECT_EQ(colour_of(ui.item("dialogCard")), QColor("#272727"));
}

}  // namespace
}  // namespace quendrel::test
