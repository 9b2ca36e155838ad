#include <gtest/gtest.h>

#include <QAccessible>

#include "ui/window_fixtures.h"
#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

struct ExposedControl {
    const char* item;
    QAccessible::Role role;
    const char* name;  // nullptr: not checked
};

void PrintTo(const ExposedControl& e, std::ostream* os) { *os << e.item; }

class Accessibility : public testing::TestWithParam<ExposedControl> {};

TEST_P(Accessibility, ExposesTheRoleAndLabelOfEachFrameElement) {
    WindowUnderTest ui;
    ui.window().set_ui_english(true);
    ui.window().set_status_text("Ready");
    ui.settle();
    QAccessibleInterface* exposed = QAccessible::queryAccessibleInterface(ui.item(GetParam().item));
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
QAccessibleInterface* exposed_window(WindowUnderTest& ui) { return QAccessible::queryAccessibleInterface(ui.quick_window()); }

// Every element reachable from `node` down, the node itself first.
QList<QAccessibleInterface*> reachable(QAccessibleInterface* node) {
    QList<QAccessibleInterface*> found{node};
    for (qsizetype i = 0; i < found.size(); ++i) {
        for (int child = 0; child < found[i]->childCount(); ++child) found.append(found[i]->child(child));
    }
    return found;
}

QStringList reachable_names(WindowUnderTest& ui) {
    QStringList names;
    for (QAccessibleInterface* node : reachable(exposed_window(ui))) names.append(node->text(QAccessible::Name));
    return names;
}

TEST(AccessibleStates, TheChosenLanguageTabRowAndSetAreSelected) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "programs", true));
    ui.window().set_language_index(2);
    ui.settle();
    for (int segment = 0; segment < 3; ++segment) {
        const QAccessible::State state = exposed(ui.item(QString("languageSegment%1").arg(segment)))->state();
        EXPECT_TRUE(state.selectable) << segment;
        EXPECT_EQ(state.selected, segment == 2) << segment;
    }
    EXPECT_TRUE(exposed(ui.item("configSetsTab"))->state().selected);
    EXPECT_FALSE(exposed(ui.item("originalFilesTab"))->state().selected);

    const QList<QQuickItem*> programs = find_all(ui.item("programList"), "rowBackground");
    ASSERT_EQ(programs.size(), 3);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(exposed(programs[row])->state().selected, row == 1) << row;

    const QList<QQuickItem*> sets = find_all(ui.item("configSetList"), "setRowPill");
    ASSERT_EQ(sets.size(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(exposed(sets[row])->role(), QAccessible::Button);
        EXPECT_EQ(exposed(sets[row])->state().selected, row == 1) << row;
    }
    EXPECT_EQ(exposed(sets[1])->text(QAccessible::Name), "Night mode");
}

TEST(AccessibleStates, ButtonsThatIgnoreClicksSayTheyAreDisabled) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "original-files", true));
    ui.settle();
    const QList<QQuickItem*> rows = find_all(ui.item("originalFilesList"), "originalFileRow");
    ASSERT_EQ(rows.size(), 4);
    for (int row = 0; row < 4; ++row) {
        const bool exists = sample_originals()[static_cast<std::size_t>(row)].exists;
        EXPECT_EQ(exposed(ui.item("openOriginalButton", rows[row]))->state().disabled, !exists) << row;
        EXPECT_EQ(exposed(ui.item("revealOriginalButton", rows[row]))->state().disabled, !exists) << row;
        EXPECT_FALSE(exposed(ui.item("removeOriginalButton", rows[row]))->state().disabled) << row;
    }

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
        const bool kept = sample_set_dialog_rows()[static_cast<std::size_t>(row)].uses_original;
        EXPECT_EQ(exposed(ui.item("resetButton", rows[row]))->state().disabled, kept) << row;
        EXPECT_FALSE(exposed(ui.item("chooseButton", rows[row]))->state().disabled) << row;
    }
}

bool offers_press(QQuickItem* item) {
    QAccessibleActionInterface* actions = exposed(item)->actionInterface();
    return actions != nullptr && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// Rows, segments and tabs work by pointer only; the buttons beside them answer a press.
TEST(AccessibleActions, OnlyControlsThatAnswerAPressOfferOne) {
    WindowUnderTest ui;
    ASSERT_TRUE(fill_fixture(ui.window(), "programs", true));
    ui.settle();
    for (const char* name : {"languageSegment0", "configSetsTab"}) EXPECT_FALSE(offers_press(ui.item(name))) << name;
    const QList<QQuickItem*> programs = find_all(ui.item("programList"), "rowBackground");
    const QList<QQuickItem*> sets = find_all(ui.item("configSetList"), "setRowPill");
    ASSERT_FALSE(programs.isEmpty());
    ASSERT_FALSE(sets.isEmpty());
    EXPECT_FALSE(offers_press(programs[0]));
    EXPECT_FALSE(offers_press(sets[0]));
    for (const char* name : {"helpButton", "addProgramButton", "programActionsMenu", "autostartCheckBox"})
        EXPECT_TRUE(offers_press(ui.item(name))) << name;
}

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
    ASSERT_EQ(window->childCount(), 1);
    QAccessibleInterface* dialog = window->child(0);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_TRUE(dialog->state().modal);
    EXPECT_EQ(dialog->text(QAccessible::Name), GetParam().title);
    EXPECT_EQ(window->indexOfChild(dialog), 0);
    EXPECT_EQ(dialog->parent()->object(), window->object());

    const QStringList names = reachable_names(ui);
    EXPECT_TRUE(names.contains("Close (Esc)"));
    for (const char* behind : {"Help", "Programs", "Start at login", "Ready"}) EXPECT_FALSE(names.contains(behind)) << behind;
    if (GetParam().field != nullptr) {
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
    EXPECT_EQ(names.count("\u2190 Night mode"), 1);  // the one replaced original
    EXPECT_EQ(names.count("Original active"), 1);    // the one existing original it leaves alone
    EXPECT_EQ(names.count("Missing"), 2);

    ui.window().set_default_set_active(true);
    ui.window().set_original_files({{"%HOME%", ".editorrc", "", true, false}});
    ui.settle();
    names = reachable_names(ui);
    EXPECT_FALSE(names.contains("Original active"));
    EXPECT_FALSE(names.contains("Missing"));
    for (const QString& name : names) EXPECT_FALSE(name.startsWith("\u2190")) << name.toStdString();
}

}  // namespace
}  // namespace quendrel::test
