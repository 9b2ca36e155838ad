// The settings window driven as a screen reader drives it, over AT-SPI: the controls' own actions and
// text, what it hears when a choice changes, and what it can reach while a box, a dialog or a menu is
// open. Each outcome is checked where a user would look: on disk, in config.json, in the tree.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <memory>

#include "desktop.h"
#include "window_driver.h"

namespace quendrel::testing {
namespace {

// "Game" with its live file game.ini and two sets, Default (the original) and Fast (fast.ini), no
// hotkey; the window texts in `language`.
void write_game_in(const UserSession& user, const std::string& language) {
    write_text(user.file("game.ini"), "original\n");
    write_text(user.file("fast.ini"), "fast\n");
    write_text(user.data_folder() / "config.json", R"({
  "version": 2,
  "next_id": 5,
  "language": ")" + language + R"(",
  "programs": [
    {
      "id": 1,
      "name": "Game",
      "targets": [ { "id": 2, "path": ")" + user.file("game.ini").string() +
                                                       R"(", "kind": "file" } ],
      "sets": [
        { "id": 3, "name": "Default", "files": [] },
        { "id": 4, "name": "Fast", "files": [ { "target": 2, "path": ")" +
                                                       user.file("fast.ini").string() + R"(" } ] }
      ]
    }
  ]
})");
}

std::string saved_config(const UserSession& user) { return read_text(user.data_folder() / "config.json"); }

// The lines a helper has written so far, read without waiting.
class HelperOutput {
public:
    explicit HelperOutput(QProcess& helper) : helper_(helper) {}

    // Waits until the helper has written that line.
    bool wait_for(const QString& line) {
        return wait_until([&] {
            while (helper_.canReadLine()) lines_.append(QString::fromUtf8(helper_.readLine()).trimmed());
            return lines_.contains(line);
        });
    }
    const QStringList& lines() const { return lines_; }

private:
    QProcess& helper_;
    QStringList lines_;
};

// Ends a helper that runs until its input closes.
void finish_helper(QProcess& helper) {
    helper.closeWriteChannel();
    if (!helper.waitForFinished(10000)) helper.kill();
    helper.waitForFinished();
}

class ScreenReader : public ::testing::Test {
protected:
    void SetUp() override { start("auto"); }

    void start(const std::string& language) {
        ASSERT_TRUE(desktop.ready()) << "Xvfb and trayer did not start";
        ASSERT_TRUE(driver.ready()) << "no session bus";
        write_game_in(user, language);
        driver.start_program();
        ASSERT_TRUE(wait_until([&] { return user.tray_shows("Game: Default"); })) << read_text(user.tray_dump());
        EXPECT_EQ(user.run({}).exit_code, 0);  // a second start shows the window
        ASSERT_TRUE(driver.wait_for_window("Quendrel"));
        ASSERT_TRUE(driver.wait_for("push button", "Default"));
    }

    // The elements of the tree as "role|name|states"; the program's windows and boxes, and the
    // settings window's own children, apart.
    QStringList tree() const { return elements(0, false); }
    QStringList top_level() const { return elements(1, true); }
    QStringList window_children() const { return elements(2, true); }

    QStringList elements(int depth, bool only_that_depth) const {
        QStringList found;
        for (const QString& line : driver.accessible_tree().value_or(QStringList())) {
            if (!only_that_depth || line.section(' ', 0, 0).toInt() == depth) found.append(line.section(' ', 1));
        }
        return found;
    }

    // Chooses Fast in the set list with the pointer.
    void choose_fast() const {
        ASSERT_TRUE(driver.click("push button", "Fast"));
        ASSERT_TRUE(driver.wait_for("label", "Inactive"));
    }

    Desktop desktop;
    UserSession user{&desktop};
    WindowDriver driver{desktop, user};
};

// Toggle, the box's one action, does what a click does: the entry is written and removed, not only the
// tick.
TEST_F(ScreenReader, StartAtLoginThroughItsActionWritesAndRemovesTheAutostartEntry) {
    const std::filesystem::path entry = user.home() / ".config/autostart/Quendrel.desktop";
    ASSERT_TRUE(driver.act("check box", "Start at login", "Toggle"));
    EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(entry); })) << "no autostart entry";
    EXPECT_NE(read_text(entry).find("Exec="), std::string::npos) << read_text(entry);
    EXPECT_TRUE(driver.wait_for("label", "Autostart enabled"));
    const std::optional<Control> ticked = driver.find("check box", "Start at login");
    ASSERT_TRUE(ticked);
    EXPECT_TRUE(ticked->checked);

    ASSERT_TRUE(driver.act("check box", "Start at login", "Toggle"));
    EXPECT_TRUE(wait_until([&] { return !std::filesystem::exists(entry); })) << "the autostart entry stays";
    EXPECT_TRUE(driver.wait_for("label", "Autostart disabled"));
    const std::optional<Control> cleared = driver.find("check box", "Start at login");
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(cleared->checked);
}

// While the question is open the window behind says it takes no input, and neither a screen reader's
// press nor a click there does anything: no dialog opens, nothing is switched.
TEST_F(ScreenReader, NothingBehindAnOpenQuestionCanBePressed) {
    ASSERT_NO_FATAL_FAILURE(choose_fast());
    ASSERT_TRUE(driver.click("push button", "Duplicate or delete set"));
    ASSERT_TRUE(driver.click("push button", "Delete set"));
    ASSERT_TRUE(driver.wait_for("push button", "No"));
    QStringList shown;
    ASSERT_TRUE(wait_until([&] { return (shown = top_level()).contains("alert|Quendrel|modal"); }))
        << shown.join('\n').toStdString();
    EXPECT_TRUE(tree().contains("push button|New|disabled")) << tree().join('\n').toStdString();

    ASSERT_TRUE(driver.act("push button", "New", "Press"));
    ASSERT_TRUE(driver.act("push button", "Activate this set", "Press"));
    ASSERT_TRUE(driver.click("push button", "New"));
    ASSERT_TRUE(driver.click("push button", "No"));
    EXPECT_TRUE(wait_until([&] { return !driver.find("push button", "No"); }));

    // What the window does next comes after anything the presses could have started.
    ASSERT_TRUE(driver.click("page tab", "Original files"));
    ASSERT_TRUE(driver.wait_for("push button", "Add file"));
    const QStringList after = tree();
    EXPECT_FALSE(after.contains("dialog|New config set|modal")) << after.join('\n').toStdString();
    EXPECT_FALSE(after.contains("label|Another switch is still running.")) << after.join('\n').toStdString();
    EXPECT_EQ(read_text(user.file("game.ini")), "original\n");
    EXPECT_NE(saved_config(user).find("\"name\": \"Fast\""), std::string::npos);
    EXPECT_EQ(read_text(user.data_folder() / "state.json").find("\"1\": 4"), std::string::npos);
}

// A screen reader holds "Record" from before the set dialog opened and presses it behind the dialog:
// no recording starts, so Ctrl+A in the name field selects the name and no hotkey is saved.
TEST_F(ScreenReader, AControlFoundBeforeTheSetDialogOpenedCannotBePressedBehindIt) {
    ASSERT_NO_FATAL_FAILURE(choose_fast());
    const std::unique_ptr<QProcess> holder = driver.start_bus_script(
        QUENDREL_ACT_ON_CONTROL, {"--hold", "quendrel", "push button", "Record", "action", "Press"});
    HelperOutput held(*holder);
    ASSERT_TRUE(held.wait_for("found")) << holder->readAllStandardError().toStdString();
    ASSERT_TRUE(driver.click("push button", "Edit"));
    ASSERT_TRUE(driver.wait_for("label", "Edit config set"));
    holder->write("\n");
    ASSERT_TRUE(held.wait_for("done")) << holder->readAllStandardError().toStdString();
    finish_helper(*holder);

    ASSERT_TRUE(driver.key("ctrl+a"));
    ASSERT_TRUE(driver.type("Fastest"));
    ASSERT_TRUE(driver.click("push button", "Save"));
    EXPECT_TRUE(wait_until([&] { return saved_config(user).find("\"name\": \"Fastest\"") != std::string::npos; }))
        << saved_config(user);
    EXPECT_EQ(saved_config(user).find("hotkey"), std::string::npos) << saved_config(user);
    EXPECT_FALSE(tree().contains("label|Press key combination \u2026|"));
}

// The program-name field takes a name set through its EditableText interface as if it were typed.
TEST_F(ScreenReader, TheProgramNameIsSetThroughTheFieldsEditableText) {
    ASSERT_TRUE(driver.click("push button", "Rename or delete program"));
    ASSERT_TRUE(driver.click("push button", "Rename"));
    ASSERT_TRUE(driver.wait_for("label", "Rename program"));
    ASSERT_TRUE(driver.set_text("text", "Program name", "Tom & Jerry")) << "no EditableText";
    ASSERT_TRUE(driver.act("push button", "Save", "Press"));
    EXPECT_TRUE(wait_until([&] { return saved_config(user).find("\"name\": \"Tom & Jerry\"") != std::string::npos; }))
        << saved_config(user);
    EXPECT_TRUE(driver.wait_for("label", "Program renamed to \u201cTom & Jerry\u201d"));
}

// Choosing a set, a tab or a language is heard: the newly chosen element and the one it replaces
// each announce their selected state.
TEST_F(ScreenReader, ChoicesThatChangeAreAnnounced) {
    const std::unique_ptr<QProcess> listener = driver.start_bus_script(QUENDREL_SELECTION_EVENTS, {"quendrel"});
    HelperOutput heard(*listener);
    ASSERT_TRUE(heard.wait_for("listening")) << listener->readAllStandardError().toStdString();
    ASSERT_TRUE(driver.click("push button", "Fast"));
    ASSERT_TRUE(driver.click("page tab", "Original files"));
    ASSERT_TRUE(driver.click("push button", "DE"));
    for (const char* event : {"push button|Fast|1", "push button|Default|0", "page tab|Original files|1",
                              "page tab|Config sets|0", "push button|DE|1", "push button|Auto|0"}) {
        EXPECT_TRUE(heard.wait_for(event)) << event << "\n" << heard.lines().join('\n').toStdString();
    }
    finish_helper(*listener);
}

// A screen reader holds "Help" from before the set dialog opened: while the dialog is open the button
// says it can be neither used nor seen, and once it closes it is both again.
TEST_F(ScreenReader, AControlBehindTheOpenSetDialogIsNeitherEnabledNorShowing) {
    ASSERT_NO_FATAL_FAILURE(choose_fast());
    const std::unique_ptr<QProcess> holder =
        driver.start_bus_script(QUENDREL_ACT_ON_CONTROL, {"--hold", "quendrel", "push button", "Help", "states", "-"});
    HelperOutput held(*holder);
    ASSERT_TRUE(held.wait_for("found")) << holder->readAllStandardError().toStdString();
    ASSERT_TRUE(driver.click("push button", "Edit"));
    ASSERT_TRUE(driver.wait_for("label", "Edit config set"));
    holder->write("\n");
    ASSERT_TRUE(held.wait_for("done")) << holder->readAllStandardError().toStdString();
    finish_helper(*holder);
    EXPECT_TRUE(held.lines().contains("states")) << held.lines().join('\n').toStdString();

    ASSERT_TRUE(driver.click("push button", "Cancel"));
    const std::unique_ptr<QProcess> after =
        driver.start_bus_script(QUENDREL_ACT_ON_CONTROL, {"quendrel", "push button", "Help", "states", "-"});
    HelperOutput read(*after);
    EXPECT_TRUE(read.wait_for("states enabled,showing")) << read.lines().join('\n').toStdString();
    finish_helper(*after);
}

// While the file picker is open it is a modal dialog, and the window behind it takes no input.
TEST_F(ScreenReader, TheFilePickerIsModalAndTheWindowBehindItDisabled) {
    ASSERT_TRUE(driver.click("page tab", "Original files"));
    ASSERT_TRUE(driver.click("push button", "Add file"));
    QStringList shown;
    ASSERT_TRUE(wait_until([&] { return (shown = top_level()).contains("dialog|Choose original file|modal"); }))
        << shown.join('\n').toStdString();
    EXPECT_TRUE(wait_until([&] { return tree().contains("push button|Add folder|disabled"); }))
        << tree().join('\n').toStdString();
    ASSERT_TRUE(driver.close_window("Choose original file"));
    EXPECT_TRUE(wait_until([&] { return tree().contains("push button|Add folder|"); }));
}

// A screen reader on the window in the language a case of a table names.
template <class Case>
class ScreenReaderIn : public ScreenReader, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override { start(this->GetParam().language); }
};

struct ControlsCase {
    const char* language;
    const char* help;
    const char* autostart;
};

void PrintTo(const ControlsCase& c, std::ostream* os) { *os << c.language; }

using ControlsForAScreenReader = ScreenReaderIn<ControlsCase>;

// Each button offers its one action, Press, or none where only the pointer works it; no button and no
// text takes the focus or offers to. The autostart box is checkable, toggles and takes the focus.
// Lists say they run vertically. Each icon is a text of its own, named by its code point.
TEST_P(ControlsForAScreenReader, OfferOneActionEachAndFocusOnlyWhereItGoes) {
    const ControlsCase& c = GetParam();
    QStringList details;
    ASSERT_TRUE(wait_until([&] {
        details = driver.accessible_tree(true).value_or(QStringList());
        return details.size() > 40;
    }));
    int buttons = 0;
    int texts = 0;
    int lists = 0;
    for (const QString& line : details) {
        const QString element = line.section(' ', 1);
        const QString role = element.section('|', 0, 0);
        const QStringList states = element.section('|', 2, 2).split(',', Qt::SkipEmptyParts);
        const QString actions = element.section('|', 3);
        const std::string seen = element.toStdString();
        if (role == "push button" || role == "page tab") {
            ++buttons;
            EXPECT_TRUE(actions.isEmpty() || actions == "Press") << seen;
            EXPECT_FALSE(states.contains("focusable")) << seen;
        } else if (role == "label") {
            ++texts;
            EXPECT_TRUE(actions.isEmpty()) << seen;
            EXPECT_FALSE(states.contains("focusable")) << seen;
        } else if (role == "list") {
            ++lists;
            EXPECT_TRUE(states.contains("vertical")) << seen;
        } else if (role == "check box") {
            EXPECT_EQ(element.section('|', 1, 1), QString::fromUtf8(c.autostart));
            EXPECT_EQ(actions, "Toggle,SetFocus") << seen;
            EXPECT_TRUE(states.contains("checkable") && states.contains("focusable")) << seen;
        }
    }
    EXPECT_GT(buttons, 15);
    EXPECT_GT(texts, 30);
    EXPECT_EQ(lists, 3);  // the programs, the sets and the file mapping
    const QString help = "push button|" + QString::fromUtf8(c.help) + "||Press";
    const qsizetype at = details.indexOf(QRegularExpression("^\\d+ " + QRegularExpression::escape(help) + "$"));
    ASSERT_GE(at, 0) << details.join('\n').toStdString();
    const QString depth = QString::number(details[at].section(' ', 0, 0).toInt() + 1);
    EXPECT_EQ(details.value(at + 1), depth + " label|" + QChar(0xE897) + "||");
    EXPECT_EQ(details.value(at + 2), depth + " label|" + QString::fromUtf8(c.help) + "||");
}

INSTANTIATE_TEST_SUITE_P(Languages, ControlsForAScreenReader,
                         ::testing::Values(ControlsCase{"en", "Help", "Start at login"},
                                           ControlsCase{"de", "Hilfe", "Beim Anmelden starten"}),
                         [](const auto& info) { return std::string(info.param.language); });

struct MenuCase {
    const char* language;
    const char* button;
    const char* entry;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.language; }

using SetActionsMenu = ScreenReaderIn<MenuCase>;

// The open menu is a dialog named after its button, all there is while it is open; Escape closes it.
TEST_P(SetActionsMenu, IsANamedDialogThatEscapeCloses) {
    const QString button = QString::fromUtf8(GetParam().button);
    ASSERT_TRUE(driver.click("push button", button));
    const QString dialog = "dialog|" + button + "|modal";
    QStringList shown;
    ASSERT_TRUE(wait_until([&] { return (shown = window_children()) == QStringList{dialog}; }))
        << shown.join('\n').toStdString();
    EXPECT_TRUE(tree().contains("push button|" + QString::fromUtf8(GetParam().entry) + "|"));

    ASSERT_TRUE(driver.key("Escape"));
    EXPECT_TRUE(wait_until([&] { return !window_children().contains(dialog); }));
    EXPECT_FALSE(tree().contains("push button|" + QString::fromUtf8(GetParam().entry) + "|"));
}

INSTANTIATE_TEST_SUITE_P(Languages, SetActionsMenu,
                         ::testing::Values(MenuCase{"en", "Duplicate or delete set", "Duplicate set"},
                                           MenuCase{"de", "Set duplizieren oder löschen", "Set duplizieren"}),
                         [](const auto& info) { return std::string(info.param.language); });

}  // namespace
}  // namespace quendrel::testing
