// The settings window driven as a screen reader drives it, over AT-SPI: the controls' own actions and
// text, what it hears when a choice changes, and what it can reach while a box, a dialog or a menu is
// open. Each outcome is checked where a user would look: on disk, in config.json, in the tree.

#include <gtest/gtest.h>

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

// Toggle and Press do what a click does: the entry is written and removed, not only the tick.
TEST_F(ScreenReader, StartAtLoginThroughItsActionsWritesAndRemovesTheAutostartEntry) {
    const std::filesystem::path entry = user.home() / ".config/autostart/Quendrel.desktop";
    ASSERT_TRUE(driver.act("check box", "Start at login", "Toggle"));
    EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(entry); })) << "no autostart entry";
    EXPECT_NE(read_text(entry).find("Exec="), std::string::npos) << read_text(entry);
    EXPECT_TRUE(driver.wait_for("label", "Autostart enabled"));
    const std::optional<Control> ticked = driver.find("check box", "Start at login");
    ASSERT_TRUE(ticked);
    EXPECT_TRUE(ticked->checked);

    ASSERT_TRUE(driver.act("check box", "Start at login", "Press"));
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

struct MenuCase {
    const char* language;
    const char* button;
    const char* entry;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.language; }

class SetActionsMenu : public ScreenReader, public ::testing::WithParamInterface<MenuCase> {
protected:
    void SetUp() override { start(GetParam().language); }
};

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
