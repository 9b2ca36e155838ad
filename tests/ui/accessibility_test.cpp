/*
 * Checks what the settings window exposes to assistive technology through QAccessible: roles and
 * names of frame elements, selected and disabled states, the actions each control offers, how
 * glyphs are named, and how dialogs and modal windows block what lies behind them. Most tests fill
 * the window with a named fixture, settle, look items up by object name and query their
 * QAccessibleInterface. The helper reachable walks the accessible tree from the window, so a test
 * can assert what a screen reader could reach at all. Actions run through the action and
 * editable-text interfaces, and their effect is read back from SettingsWindow signals and getters.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QWindow>

#include "ui/window_fixtures.h"
#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

// Expected role and, where given, accessible name of one item, for the English interface with
// status text Ready.
struct ExposedControl {
    const char* item;
    QAccessible::Role role;
    const char* name;  // nullptr: not checked
};

void PrintTo(const ExposedControl& e, std::ostream* os) { *os << e.item; }

class Accessibility : public testing::TestWithParam<ExposedControl> {};

TEST_P(Accessibility, ExposesTheRoleAndLabelOfEachFrameElement) {
    WindowUnderTest ui;
    // English and the status text Ready make the names in the table below hold.
    ui.window().set_ui_english(true);
    ui.window().set_status_text("Ready");
    ui.settle();
    QAccessibleInterface* exposed = QAccessible::queryAccessibleInterface(ui.item(GetParam().item));
    // Stops the case before the interface is used when the item exposes none.
    ASSERT_NE(exposed, nullptr);
    EXPECT_EQ(exposed->role(), GetParam().role);
    if (GetParam().name != nullptr) {
        EXPECT_EQ(exposed->text(QAccessible::Name), GetParam().name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Elements, Accessibility,
    testing::Values(ExposedControl{"addProgramButton", QAccessible::Button, "Add new program"},
                    ExposedControl{"helpButton", QAccessible::Button, "Help"},
                    ExposedControl{"languageSegment1", QAccessible::Button, "DE"},
                    ExposedControl{"programList", QAccessible::List, nullptr},
                    ExposedControl{"autostartCheckBox", QAccessible::CheckBox, "Start at login"},
                    ExposedControl{"sidebarHeader", QAccessible::StaticText, "Programs"},
                    ExposedControl{"statusMessage", QAccessible::StaticText, "Ready"},
                    ExposedControl{"welcomeTitle", QAccessible::StaticText, "Welcome to Quendrel"}));

QAccessibleInterface* exposed(QQuickItem* item) { return QAccessible::queryAccessibleInterface(item); }
// The window's own interface, the root that reachable walks from.
QAccessibleInterface* exposed_window(WindowUnderTest& ui) { return QAccessible::queryAccessibleInterface(ui.quick_window()); }

// Every element reachable from `node` down, the node itself first.
QList<QAccessibleInterface*> reachable(QAccessibleInterface* node) {
    QList<QAccessibleInterface*> found{node};
    // An index loop is needed because appending during the walk grows the list; children found are
    // visited in turn, giving a breadth-first order.
    for (qsizetype i = 0; i < found.size(); ++i) {
        for (int child = 0; child < found[i]->childCount(); ++child) found.append(found[i]->child(child));
    }
    return found;
}

// Accessible names of all reachable elements, used to test whether a label is within a screen
// reader's reach.
QStringList reachable_names(WindowUnderTest& ui) {
    QStringList names;
    for (QAccessibleInterface* node : reachable(exposed_window(ui))) names.append(node->text(QAccessible::Name));
    return names;
}

TEST(AccessibleStates, TheChosenLanguageTabRowAndSetAreSelected) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "programs", true));
    // Index 2 picks the third segment: each of segments 0 to 2 must be selectable and only segment
    // 2 selected.
    ui.window().set_language_index(2);
    ui.settle();
    for (int segment = 0; segment < 3; ++segment) {
        const QAccessible::State state = exposed(ui.item(QString("languageSegment%1").arg(segment)))->state();
        EXPECT_TRUE(state.selectable) << segment;
        EXPECT_EQ(state.selected, segment == 2) << segment;
    }
    EXPECT_TRUE(exposed(ui.item("configSetsTab"))->state().selected);
    EXPECT_FALSE(exposed(ui.item("originalFilesTab"))->state().selected);

    // The programs fixture holds three program rows and three config sets, and in both lists only
    // the second row, index 1, is selected.
    const QList<QQuickItem*> programs = find_all(ui.item("programList"), "rowBackground");
    ASSERT_EQ(programs.size(), 3);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(exposed(programs[row])->state().selected, row == 1) << row;

    const QList<QQuickItem*> sets = find_all(ui.item("configSetList"), "setRowPill");
    ASSERT_EQ(sets.size(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(exposed(sets[row])->role(), QAccessible::Button);
        EXPECT_EQ(exposed(sets[row])->state().selected, row == 1) << row;
    }
    // The selected set's pill is named by the set, here Night mode.
    EXPECT_EQ(exposed(sets[1])->text(QAccessible::Name), "Night mode");
}

TEST(AccessibleStates, ButtonsThatIgnoreClicksSayTheyAreDisabled) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "original-files", true));
    ui.settle();
    const QList<QQuickItem*> rows = find_all(ui.item("originalFilesList"), "originalFileRow");
    ASSERT_EQ(rows.size(), 4);
    for (int row = 0; row < 4; ++row) {
        // Rows follow sample_originals in order, so each row's expected disabled state comes from
        // the matching sample's exists flag.
        const bool exists = sample_originals()[static_cast<std::size_t>(row)].exists;
        EXPECT_EQ(exposed(ui.item("openOriginalButton", rows[row]))->state().disabled, !exists) << row;
        EXPECT_EQ(exposed(ui.item("revealOriginalButton", rows[row]))->state().disabled, !exists) << row;
        // Removing an entry stays possible whether or not its original exists.
        EXPECT_FALSE(exposed(ui.item("removeOriginalButton", rows[row]))->state().disabled) << row;
    }

    // Tab 0 brings up the file mapping table, whose original buttons are disabled where the sample
    // marks the original missing.
    ui.window().set_program_tab(0);
    ui.settle();
    const QList<QQuickItem*> mappings = find_all(ui.item("fileMappingTable"), "fileMappingRow");
    ASSERT_EQ(mappings.size(), 4);
    for (int row = 0; row < 4; ++row) {
        const bool missing = sample_mapping()[static_cast<std::size_t>(row)].original_missing;
        EXPECT_EQ(exposed(ui.item("openOriginalButton", mappings[row]))->state().disabled, missing) << row;
        EXPECT_EQ(exposed(ui.item("showOriginalButton", mappings[row]))->state().disabled, missing) << row;
    }
}

TEST(AccessibleStates, ResetIsDisabledOnARowThatKeepsItsOriginal) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "set-dialog", true));
    ui.settle();
    const QList<QQuickItem*> rows = find_all(ui.item("setDialogMappingList"), "rowCard");
    ASSERT_EQ(rows.size(), 3);
    for (int row = 0; row < 3; ++row) {
        // A row that keeps its original has nothing to reset, so reset is disabled there, while
        // choose stays enabled on each row.
        const bool kept = sample_set_dialog_rows()[static_cast<std::size_t>(row)].uses_original;
        EXPECT_EQ(exposed(ui.item("resetButton", rows[row]))->state().disabled, kept) << row;
        EXPECT_FALSE(exposed(ui.item("chooseButton", rows[row]))->state().disabled) << row;
    }
}

// True only when the element has an action interface that lists the press action; an element
// without one offers nothing.
bool offers_press(QQuickItem* item) {
    QAccessibleActionInterface* actions = exposed(item)->actionInterface();
    return actions != nullptr && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// Rows, segments and tabs work by pointer only; the buttons beside them answer a press.
TEST(AccessibleActions, OnlyControlsThatAnswerAPressOfferOne) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "programs", true));
    ui.settle();
    // A language segment and a tab are chosen by pointer only and must offer no press.
    for (const char* name : {"languageSegment0", "configSetsTab"}) EXPECT_FALSE(offers_press(ui.item(name))) << name;
    const QList<QQuickItem*> programs = find_all(ui.item("programList"), "rowBackground");
    const QList<QQuickItem*> sets = find_all(ui.item("configSetList"), "setRowPill");
    ASSERT_FALSE(programs.isEmpty());
    ASSERT_FALSE(sets.isEmpty());
    EXPECT_FALSE(offers_press(programs[0]));
    EXPECT_FALSE(offers_press(sets[0]));
    // These three buttons stand beside the rows and tabs and must answer a press.
    for (const char* name : {"helpButton", "addProgramButton", "programActionsMenu"})
        EXPECT_TRUE(offers_press(ui.item(name))) << name;
}

// Returns an empty list where the element has no action interface, so callers can compare lists
// without a null check.
QStringList actions_of(QAccessibleInterface* element) {
    QAccessibleActionInterface* actions = element->actionInterface();
    return actions != nullptr ? actions->actionNames() : QStringList();
}

// Every button offers its one default action and no focus; a box its toggle and the focus it takes; a
// text nothing at all, and only a text field takes the focus.
TEST(AccessibleActions, EachControlOffersItsOneDefaultActionAndFocusOnlyWhereFocusGoes) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "programs", true));
    ui.settle();
    int buttons = 0;
    int texts = 0;
    // Checks every element reachable from the window, sorted by role.
    for (QAccessibleInterface* element : reachable(exposed_window(ui))) {
        const QString name = element->text(QAccessible::Name);
        const QStringList actions = actions_of(element);
        switch (element->role()) {
            case QAccessible::Button:
                ++buttons;
                // A button may offer press alone or nothing at all, never focus or any other
                // action.
                EXPECT_TRUE(actions.isEmpty() || actions == QStringList{QAccessibleActionInterface::pressAction()})
                    << name.toStdString() << ": " << actions.join(',').toStdString();
                EXPECT_FALSE(element->state().focusable) << name.toStdString();
                break;
            case QAccessible::StaticText:
                ++texts;
                EXPECT_TRUE(actions.isEmpty()) << name.toStdString() << ": " << actions.join(',').toStdString();
                EXPECT_FALSE(element->state().focusable) << name.toStdString();
                break;
            default:
                break;
        }
    }
    // The lower bounds show that the walk actually met the controls, so the per-role checks above
    // did not pass on an empty tree.
    EXPECT_GT(buttons, 10);
    EXPECT_GT(texts, 20);
    QAccessibleInterface* box = exposed(ui.item("autostartCheckBox"));
    // The box lists toggle before set-focus, and the comparison is order-sensitive.
    EXPECT_EQ(actions_of(box),
              (QStringList{QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::setFocusAction()}));
    EXPECT_TRUE(box->state().focusable);
    EXPECT_TRUE(box->state().checkable);

    // Refilling with the set-dialog fixture on the same window brings up the dialog, so its name
    // field can be reached.
    ASSERT_TRUE(fill_fixture(ui.window(), "set-dialog", true));
    ui.settle();
    QAccessibleInterface* field = exposed(ui.item("setNameField"));
    EXPECT_TRUE(field->state().focusable);
    EXPECT_EQ(actions_of(field), QStringList{QAccessibleActionInterface::setFocusAction()});
}

// Each icon is a text named by its code point, beside the label of the button it is on.
TEST(AccessibleGlyphs, AreTextsNamedByTheirCodePoint) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "programs", true));
    ui.settle();
    // Encodes each child as role number, a bar and name, so role and name compare together in one
    // list.
    const auto children = [](QAccessibleInterface* element) {
        QStringList found;
        for (int i = 0; i < element->childCount(); ++i) {
            found << QString::number(element->child(i)->role()) + "|" + element->child(i)->text(QAccessible::Name);
        }
        return found;
    };
    const QString text = QString::number(QAccessible::StaticText) + "|";
    // The help button has a glyph child and a text child with its label; the add button has only
    // its glyph.
    EXPECT_EQ(children(exposed(ui.item("helpButton"))), (QStringList{text + QChar(0xE897), text + "Help"}));
    EXPECT_EQ(children(exposed(ui.item("addProgramButton"))), QStringList{text + QChar(0xE710)});
    // The status glyph changes with status_ok; in both states it must stay a static text named by
    // its own code point.
    for (bool ok : {true, false}) {
        ui.window().set_status_ok(ok);
        ui.settle();
        EXPECT_EQ(exposed(ui.item("statusGlyph"))->role(), QAccessible::StaticText);
        EXPECT_EQ(exposed(ui.item("statusGlyph"))->text(QAccessible::Name), QString(QChar(ok ? 0xEC61 : 0xE7BA)));
    }
}

// While a dialog is open, a control behind it that a screen reader found before says it can be neither
// used nor seen.
TEST(AccessibleStates, WhatLiesBehindAnOpenDialogIsNeitherEnabledNorShown) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "programs", true));
    ui.settle();
    // Both interfaces are fetched before the dialog opens, as a screen reader would have kept
    // them.
    QAccessibleInterface* help = exposed(ui.item("helpButton"));
    QAccessibleInterface* status = exposed(ui.item("statusMessage"));
    ASSERT_FALSE(help->state().disabled || help->state().invisible);
    ui.window().set_set_dialog_title("Edit config set");
    ui.window().set_set_dialog_open(true);
    ui.settle();
    for (QAccessibleInterface* behind : {help, status}) {
        EXPECT_TRUE(behind->state().disabled) << behind->text(QAccessible::Name).toStdString();
        EXPECT_TRUE(behind->state().invisible) << behind->text(QAccessible::Name).toStdString();
    }
    // The dialog's own cancel button stays enabled and shown.
    EXPECT_FALSE(exposed(ui.item("dialogCancelButton"))->state().disabled);
    EXPECT_FALSE(exposed(ui.item("dialogCancelButton"))->state().invisible);

    // Closing the dialog restores both states on the same interfaces fetched earlier.
    ui.window().set_set_dialog_open(false);
    ui.settle();
    EXPECT_FALSE(help->state().disabled || help->state().invisible);
}

// Presses through the accessible action, as a screen reader would, rather than by pointer.
void press(QQuickItem* item) { exposed(item)->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); }

// Toggle and Press flip the box as a click does, and ask for the change as a click does; the window's
// own value coming back asks for nothing.
TEST(AccessibleActions, TheAutostartBoxAsksForTheChangeItShows) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "programs", true));
    ui.settle();
    QSignalSpy toggled(&ui.window(), &SettingsWindow::autostart_toggled);
    QAccessibleInterface* box = exposed(ui.item("autostartCheckBox"));
    // The toggle action must emit autostart_toggled once with true and update both the box and
    // autostart_enabled.
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ui.settle();
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled[0][0].toBool());
    EXPECT_TRUE(box->state().checked);
    EXPECT_TRUE(ui.window().autostart_enabled());

    // Press acts as a second toggle, back to false.
    box->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ui.settle();
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_FALSE(toggled[1][0].toBool());
    EXPECT_FALSE(box->state().checked);

    ui.window().set_autostart_enabled(true);  // as the controller reports a change made elsewhere
    ui.settle();
    EXPECT_TRUE(box->state().checked);
    // The count stays at 2: a value set from the window side must not come back as a request.
    EXPECT_EQ(toggled.count(), 2);
}

// A control found while the page was all there was, as a screen reader keeps what it found, does
// nothing while a dialog stands in front of it; the dialog's own controls work.
TEST(AccessibleActions, AControlBehindAnOpenDialogIsNotPressed) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "programs", true));
    ui.settle();
    // Looked up before the dialog opens, like a reference a screen reader keeps.
    QQuickItem* record = ui.item("hotkeyRecordButton");
    QSignalSpy recording(&ui.window(), &SettingsWindow::start_hotkey_capture);
    QSignalSpy closing(&ui.window(), &SettingsWindow::close_set_dialog);
    ui.window().set_set_dialog_title("Edit config set");
    ui.window().set_set_dialog_open(true);
    ui.settle();
    // The press behind the dialog must do nothing, while the dialog's cancel press closes it once.
    press(record);
    press(ui.item("dialogCancelButton"));
    ui.settle();
    EXPECT_EQ(recording.count(), 0);
    EXPECT_EQ(closing.count(), 1);

    ui.window().set_set_dialog_open(false);
    ui.settle();
    // Once the dialog is closed, the same item answers a press again.
    press(record);
    EXPECT_EQ(recording.count(), 1);
}

// A button that is not shown, as the version buttons of a row that keeps its original, does nothing.
TEST(AccessibleActions, AHiddenButtonIsNotPressed) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "programs", true));
    ui.settle();
    const QList<QQuickItem*> rows = find_all(ui.item("fileMappingTable"), "fileMappingRow");
    ASSERT_EQ(rows.size(), 4);
    // Row 1 keeps its original, so its version button exists but is hidden.
    ASSERT_TRUE(sample_mapping()[1].uses_original);
    const QList<QQuickItem*> hidden = find_all(rows[1], "openSetVersionButton");
    ASSERT_EQ(hidden.size(), 1);
    ASSERT_FALSE(hidden[0]->isVisible());
    QSignalSpy opened(&ui.window(), &SettingsWindow::open_set_version);
    // Pressing the hidden button and then row 0's visible one must yield a single signal carrying
    // row index 0.
    press(hidden[0]);
    press(find_all(rows[0], "openSetVersionButton").value(0));
    ui.settle();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].toInt(), 0);
}

// While a modal window of the program is open (a message box, a file picker), the window takes no
// input from the pointer and the keyboard, and says so: none from assistive technology either.
TEST(AccessibleActions, NothingIsPressedWhileAModalWindowIsOpen) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "programs", true));
    ui.settle();
    QSignalSpy help(&ui.window(), &SettingsWindow::open_help);
    // A bare application-modal QWindow is enough to block input to the settings window while it is
    // shown.
    QWindow box;
    box.setModality(Qt::ApplicationModal);
    box.resize(200, 100);
    box.show();
    ui.settle();
    // Both the button and the window itself must report disabled while the modal window is shown.
    EXPECT_TRUE(exposed(ui.item("helpButton"))->state().disabled);
    EXPECT_TRUE(exposed_window(ui)->state().disabled);
    press(ui.item("helpButton"));
    ui.settle();
    EXPECT_EQ(help.count(), 0);

    // Hiding the modal window lifts the block, and the same press now emits open_help once.
    box.hide();
    ui.settle();
    EXPECT_FALSE(exposed(ui.item("helpButton"))->state().disabled);
    EXPECT_FALSE(exposed_window(ui)->state().disabled);
    press(ui.item("helpButton"));
    EXPECT_EQ(help.count(), 1);
}

// A fixture holding a name field, that field's object name, and the SettingsWindow getter that
// reads the name back.
struct NameField {
    const char* fixture;
    const char* field;
    QString (SettingsWindow::*name)() const;
};

void PrintTo(const NameField& c, std::ostream* os) { *os << c.fixture; }

class AccessibleNameField : public testing::TestWithParam<NameField> {};

// Text set, inserted or deleted through the field's EditableText interface becomes the name, as
// typing it would.
TEST_P(AccessibleNameField, TakesTextAsTyped) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), GetParam().fixture, true));
    ui.settle();
    QAccessibleInterface* field = exposed(ui.item(GetParam().field));
    QAccessibleEditableTextInterface* editable = field->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    // Calls the member-function pointer on the window, so one test body serves both dialogs.
    const auto name = [&] { return (ui.window().*GetParam().name)(); };

    // Replaces whatever text the field held; "Tom & Jerry" is 11 characters long, so the insert at
    // 11 appends.
    editable->replaceText(0, field->textInterface()->characterCount(), "Tom & Jerry");
    EXPECT_EQ(name(), "Tom & Jerry");
    editable->insertText(11, " 2");
    EXPECT_EQ(name(), "Tom & Jerry 2");
    // Deleting the range from 0 to 6 removes "Tom & ", leaving "Jerry 2".
    editable->deleteText(0, 6);
    EXPECT_EQ(name(), "Jerry 2");
    // The field's Value text must follow the edits as well as the window's name.
    EXPECT_EQ(field->text(QAccessible::Value), "Jerry 2");
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, AccessibleNameField,
    testing::Values(NameField{"name-dialog", "programNameField", &SettingsWindow::program_dialog_name},
                    NameField{"set-dialog", "setNameField", &SettingsWindow::set_dialog_name}));

// A fixture that opens one dialog, the dialog's expected accessible name and its name field's
// label.
struct DialogCase {
    const char* fixture;
    const char* title;
    const char* field;  // the name field's accessible name; nullptr: the dialog has none
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.fixture; }

class AccessibleDialog : public testing::TestWithParam<DialogCase> {};

// A dialog is a modal dialog named by its title, and while it is open nothing behind it is reachable.
TEST_P(AccessibleDialog, IsAllThereIsWhileOpen) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), GetParam().fixture, true));
    ui.settle();
    QAccessibleInterface* window = exposed_window(ui);
    // While a dialog is open it is the window's only accessible child, so nothing behind it can be
    // reached.
    ASSERT_EQ(window->childCount(), 1);
    QAccessibleInterface* dialog = window->child(0);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_TRUE(dialog->state().modal);
    EXPECT_EQ(dialog->text(QAccessible::Name), GetParam().title);
    // The index and the parent link must agree with the child lookup, so moving up and down the
    // tree stays consistent.
    EXPECT_EQ(window->indexOfChild(dialog), 0);
    EXPECT_EQ(dialog->parent()->object(), window->object());

    const QStringList names = reachable_names(ui);
    // Close (Esc) is the dialog close button's label, expected in each of the three dialogs.
    EXPECT_TRUE(names.contains("Close (Esc)"));
    for (const char* behind : {"Help", "Programs", "Start at login", "Ready"}) EXPECT_FALSE(names.contains(behind)) << behind;
    if (GetParam().field != nullptr) {
        // The field's object name is chosen by fixture: the program name field for the name
        // dialog, the set name field otherwise.
        QAccessibleInterface* field = exposed(ui.item(GetParam().fixture == std::string("name-dialog") ? "programNameField"
                                                                                                       : "setNameField"));
        EXPECT_EQ(field->role(), QAccessible::EditableText);
        EXPECT_EQ(field->text(QAccessible::Name), GetParam().field);
    }

    // Closed, the window is reachable again.
    ui.window().set_program_dialog_open(false);
    ui.window().set_set_dialog_open(false);
    ui.window().set_about_open(false);
    ui.settle();
    EXPECT_TRUE(reachable_names(ui).contains("Help"));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, AccessibleDialog,
                         testing::Values(DialogCase{"name-dialog", "New program", "Program name"},
                                         DialogCase{"set-dialog", "Edit config set", "Name"},
                                         DialogCase{"about", "About Quendrel", nullptr}));

// Badges exist only while their condition holds: a hidden one is not read out either.
TEST(AccessibleBadges, OnlyThoseWhoseConditionHoldsAreInTheTree) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "original-files", true));
    ui.settle();
    QStringList names = reachable_names(ui);
    // The arrow-prefixed badge names the set that replaced an original.
    EXPECT_EQ(names.count("\u2190 Night mode"), 1);  // the one replaced original
    EXPECT_EQ(names.count("Original active"), 1);    // the one existing original it leaves alone
    EXPECT_EQ(names.count("Missing"), 2);

    ui.window().set_default_set_active(true);
    // Replaces the originals with one entry and makes the default set active; afterwards no badge
    // of any of the three kinds may be reachable.
    ui.window().set_original_files({{"%HOME%", ".editorrc", "", true, false}});
    ui.settle();
    names = reachable_names(ui);
    EXPECT_FALSE(names.contains("Original active"));
    EXPECT_FALSE(names.contains("Missing"));
    for (const QString& name : names) EXPECT_FALSE(name.startsWith("\u2190")) << name.toStdString();
}

}  // namespace
}  // namespace quendrel::test
