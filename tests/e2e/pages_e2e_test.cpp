// The program page of the real settings window, driven by clicks on its accessible controls and by
// keys, with the real controller behind it; the outcome is checked in config.json and on disk.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "desktop.h"
#include "window_driver.h"

namespace quendrel::testing {
namespace {

// One program "Game" with its live file and two sets: Default (the original) and Fast, no hotkeys.
void write_game_config_without_hotkey(const UserSession& user) {
    write_text(user.file("game.ini"), "original\n");
    write_text(user.file("fast.ini"), "fast\n");
    write_text(user.data_folder() / "config.json", R"({
  "version": 2,
  "next_id": 4,
  "programs": [
    {
      "id": 1,
      "name": "Game",
      "targets": [ { "id": 2, "path": ")" + user.file("game.ini").string() + R"(", "kind": "file" } ],
      "sets": [
        { "id": 3, "name": "Default", "files": [] },
        { "id": 4, "name": "Fast", "files": [ { "target": 2, "path": ")" + user.file("fast.ini").string() + R"(" } ] }
      ]
    }
  ]
})");
}

std::string config_of(const UserSession& user) { return read_text(user.data_folder() / "config.json"); }

bool config_holds(const UserSession& user, const std::string& text) {
    return config_of(user).find(text) != std::string::npos;
}

class ProgramPageOnDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ready()) << "Xvfb and trayer did not start";
        ASSERT_TRUE(driver.ready()) << "no session bus";
        write_config();
        driver.start_program();
        ASSERT_TRUE(wait_until([&] { return user.tray_shows("Game: Default"); })) << read_text(user.tray_dump());
        // A second start shows the running instance's window.
        EXPECT_EQ(user.run({}).exit_code, 0);
        ASSERT_TRUE(driver.wait_for_window("Quendrel"));
        ASSERT_TRUE(driver.wait_for("page tab", "Config sets"));
    }

    virtual void write_config() { write_game_config_without_hotkey(user); }

    Desktop desktop;
    UserSession user{&desktop};
    // Chooses Fast in the list and starts recording its hotkey.
    void record_for_fast() const {
        ASSERT_TRUE(driver.click("label", "Fast"));
        ASSERT_TRUE(driver.wait_for("label", "Inactive"));  // the detail pane shows the chosen set
        ASSERT_TRUE(driver.click("push button", "Record"));
        ASSERT_TRUE(driver.wait_for("label", "Press key combination \u2026"));
    }

    WindowDriver driver{desktop, user};
};

TEST_F(ProgramPageOnDesktop, ARecordedHotkeyIsSavedAndSwitchesAsAGlobalHotkey) {
    ASSERT_NO_FATAL_FAILURE(record_for_fast());
    ASSERT_TRUE(driver.key("ctrl+alt+7"));
    ASSERT_TRUE(wait_until([&] { return config_holds(user, "+Alt+7\""); })) << config_of(user);
    // The recording has ended and the caps show the keys.
    ASSERT_TRUE(driver.wait_for("push button", "Change"));
    EXPECT_TRUE(driver.wait_for("label", "7"));
    EXPECT_EQ(read_text(user.file("game.ini")), "original\n");

    ASSERT_TRUE(driver.key("ctrl+alt+7"));
    EXPECT_TRUE(wait_until([&] { return read_text(user.file("game.ini")) == "fast\n"; }));
    EXPECT_TRUE(driver.wait_for("label", "Active: Fast"));
}

TEST_F(ProgramPageOnDesktop, LeavingTheTabEndsARecording) {
    ASSERT_TRUE(driver.click("push button", "Record"));
    ASSERT_TRUE(driver.wait_for("push button", "Cancel"));
    ASSERT_TRUE(driver.click("page tab", "Original files"));
    ASSERT_TRUE(driver.wait_for("push button", "Add file"));
    ASSERT_TRUE(driver.click("page tab", "Config sets"));
    EXPECT_TRUE(driver.wait_for("push button", "Record"));
    // The keys reach the global hotkeys again, not a recording.
    ASSERT_TRUE(driver.key("ctrl+alt+7"));
    ASSERT_TRUE(driver.click("push button", "Record"));
    ASSERT_TRUE(driver.key("Escape"));
    EXPECT_TRUE(driver.wait_for("push button", "Record"));
    EXPECT_FALSE(config_holds(user, "hotkey"));
}

// Another program holds Ctrl+Alt+8 as its hotkey: the recording holds the keyboard, so the
// combination still reaches it, and saving it is refused in a box that says why.
TEST_F(ProgramPageOnDesktop, ACombinationAnotherProgramHoldsIsRecordedAndRefused) {
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", desktop.display());
    holder.setProcessEnvironment(environment);
    holder.start("/usr/bin/python3", {QString::fromUtf8(QUENDREL_HOLD_KEY), "8"});
    ASSERT_TRUE(wait_until([&] { return holder.canReadLine(); })) << holder.readAllStandardError().toStdString();
    ASSERT_EQ(holder.readLine().trimmed(), "holding");

    ASSERT_NO_FATAL_FAILURE(record_for_fast());
    ASSERT_TRUE(driver.key("ctrl+alt+8"));
    ASSERT_TRUE(driver.wait_for("label", "Ctrl+Alt+8 is already in use by another program."));
    ASSERT_TRUE(driver.click("push button", "OK"));
    EXPECT_TRUE(driver.wait_for("push button", "Record"));
    EXPECT_FALSE(config_holds(user, "hotkey")) << config_of(user);
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(10000));
}

// The set's version went missing: the set dialog still saves a new name, and the version stays.
TEST_F(ProgramPageOnDesktop, ARenameIsSavedWhileTheSetsVersionIsMissing) {
    std::filesystem::remove(user.file("fast.ini"));
    ASSERT_TRUE(driver.click("label", "Fast"));
    ASSERT_TRUE(driver.click("push button", "Edit"));
    ASSERT_TRUE(driver.wait_for("label", "Edit config set"));
    ASSERT_TRUE(driver.wait_for("label", "\u2192 fast.ini  (missing)"));
    ASSERT_TRUE(driver.key("ctrl+a"));
    ASSERT_TRUE(driver.type("Faster"));
    ASSERT_TRUE(driver.click("push button", "Save"));
    ASSERT_TRUE(wait_until([&] { return config_holds(user, "\"name\": \"Faster\""); })) << config_of(user);
    EXPECT_TRUE(config_holds(user, "\"path\": \"" + user.file("fast.ini").string() + "\""));
    EXPECT_TRUE(wait_until([&] { return !driver.find("label", "Edit config set"); }));
    EXPECT_TRUE(driver.wait_for("label", "Missing"));  // the set version, as the mapping shows it
}

TEST_F(ProgramPageOnDesktop, OriginalsAddedThroughTheChoosersAreListedAndSavedAndOneIsRemoved) {
    write_text(user.file("extra.ini"), "extra\n");
    write_text(user.file("profiles") / "a.txt", "a\n");
    const std::string extra = user.file("extra.ini").string();
    const std::string profiles = user.file("profiles").string();
    ASSERT_TRUE(driver.click("page tab", "Original files"));

    ASSERT_TRUE(driver.click("push button", "Add file"));
    ASSERT_TRUE(driver.answer_file_dialog("Choose original file", QString::fromStdString(extra)));
    ASSERT_TRUE(wait_until([&] { return config_holds(user, extra); })) << config_of(user);
    EXPECT_TRUE(driver.wait_for("label", "extra.ini"));

    ASSERT_TRUE(driver.click("push button", "Add folder"));
    ASSERT_TRUE(driver.answer_file_dialog("Choose original folder", QString::fromStdString(profiles)));
    ASSERT_TRUE(wait_until([&] { return config_holds(user, profiles + "\",\n          \"kind\": \"folder\""); }))
        << config_of(user);
    EXPECT_TRUE(driver.wait_for("label", "profiles"));
    EXPECT_TRUE(driver.wait_for("page tab", "Original files"));

    // The second row is extra.ini; its remove button asks first.
    ASSERT_TRUE(driver.click("push button", "Remove from program (file stays on disk)", 1));
    ASSERT_TRUE(driver.click("push button", "Yes"));
    ASSERT_TRUE(wait_until([&] { return !config_holds(user, extra); })) << config_of(user);
    EXPECT_TRUE(config_holds(user, profiles));
    EXPECT_EQ(read_text(user.file("extra.ini")), "extra\n");
}

// Nearly every config file is a dot file or lies in a dot folder of the home: the chooser opens there
// and lists them, so a user picks one by its name alone.
TEST_F(ProgramPageOnDesktop, TheChooserForOriginalsOpensInTheHomeAndListsDotFiles) {
    write_text(user.home() / ".gamerc", "rc\n");
    ASSERT_TRUE(driver.click("page tab", "Original files"));
    ASSERT_TRUE(driver.click("push button", "Add file"));
    ASSERT_TRUE(driver.wait_for_window("Choose original file"));
    EXPECT_TRUE(wait_until([&] {
        const auto tree = driver.accessible_tree();
        return tree && tree->filter(QRegularExpression("\\|\\.gamerc\\|")).size() > 0;
    })) << "the dot file is not listed";
    ASSERT_TRUE(driver.answer_file_dialog("Choose original file", ".gamerc"));
    EXPECT_TRUE(wait_until([&] { return config_holds(user, "\"%HOME%/.gamerc\""); })) << config_of(user);
}

TEST_F(ProgramPageOnDesktop, ASetIsCreatedDuplicatedAndItsCopyDeleted) {
    ASSERT_TRUE(driver.click("push button", "New"));
    ASSERT_TRUE(driver.wait_for("label", "New config set"));
    ASSERT_TRUE(driver.key("ctrl+a"));
    ASSERT_TRUE(driver.type("Night"));
    ASSERT_TRUE(driver.key("Return"));
    ASSERT_TRUE(wait_until([&] { return config_holds(user, "\"name\": \"Night\""); })) << config_of(user);
    ASSERT_TRUE(driver.wait_for("label", "Night"));

    // The new set is the selected one; its copy comes from the actions menu.
    ASSERT_TRUE(driver.click("push button", "Duplicate or delete set"));
    ASSERT_TRUE(driver.click("push button", "Duplicate set"));
    ASSERT_TRUE(wait_until([&] { return config_holds(user, "\"name\": \"Night (Copy)\""); })) << config_of(user);
    ASSERT_TRUE(driver.wait_for("label", "Night (Copy)", 1));  // in the list and as the heading

    ASSERT_TRUE(driver.click("push button", "Duplicate or delete set"));
    ASSERT_TRUE(driver.click("push button", "Delete set"));
    ASSERT_TRUE(driver.click("push button", "Yes"));
    ASSERT_TRUE(wait_until([&] { return !config_holds(user, "Night (Copy)"); })) << config_of(user);
    EXPECT_TRUE(config_holds(user, "\"name\": \"Night\""));
    EXPECT_TRUE(config_holds(user, "\"name\": \"Fast\""));
}


// The set chosen in the list and activated with the bar's button, as a user does: the live file is
// switched and the bar offers to apply the now active set again.
TEST_F(ProgramPageOnDesktop, ActivatingTheChosenSetFromTheWindowSwitchesTheLiveFile) {
    ASSERT_TRUE(driver.click("label", "Fast"));
    ASSERT_TRUE(driver.click("push button", "Activate this set"));
    EXPECT_TRUE(wait_until([&] { return read_text(user.file("game.ini")) == "fast\n"; }));
    EXPECT_TRUE(wait_until([&] {
        return read_text(user.data_folder() / "state.json").find("\"1\": 4") != std::string::npos;
    })) << read_text(user.data_folder() / "state.json");
    EXPECT_TRUE(driver.wait_for("push button", "Reapply"));
    EXPECT_TRUE(driver.wait_for("label", "Active: Fast"));
}


TEST_F(ProgramPageOnDesktop, AVersionFileChosenInTheSetDialogIsSavedWithTheNewSet) {
    write_text(user.file("night.ini"), "night\n");
    const std::string night = user.file("night.ini").string();
    ASSERT_TRUE(driver.click("push button", "New"));
    ASSERT_TRUE(driver.wait_for("label", "New config set"));
    ASSERT_TRUE(driver.key("ctrl+a"));
    ASSERT_TRUE(driver.type("Night"));

    // The one target's row offers the real file dialog, answered with the path and Return.
    ASSERT_TRUE(driver.click("push button", "Choose \u2026"));
    ASSERT_TRUE(driver.answer_file_dialog("Choose file for this set", QString::fromStdString(night)));
    ASSERT_TRUE(driver.wait_for("label", "New config set"));
    EXPECT_FALSE(config_holds(user, night));  // nothing is saved before Save

    ASSERT_TRUE(driver.click("push button", "Save"));
    ASSERT_TRUE(wait_until([&] { return config_holds(user, "\"path\": \"" + night + "\""); })) << config_of(user);
    EXPECT_TRUE(config_holds(user, "\"name\": \"Night\""));
    EXPECT_EQ(read_text(user.file("game.ini")), "original\n");  // saving a set does not activate it
    EXPECT_EQ(read_text(user.file("night.ini")), "night\n");
}

// Fast's version was in a folder of its own and is gone.
class MissingVersionOnDesktop : public ProgramPageOnDesktop {
protected:
    void write_config() override {
        write_game_config_without_hotkey(user);
        const std::string fast = user.file("fast.ini").string();
        const std::string config = config_of(user);
        write_text(user.data_folder() / "config.json",
                   config.substr(0, config.find(fast)) + user.file("sets/fast.ini").string() +
                       config.substr(config.find(fast) + fast.size()));
        write_text(user.file("other.ini"), "other\n");
    }
};

// The chooser for a replacement opens in the original's folder: a name typed there is found there.
TEST_F(MissingVersionOnDesktop, TheChooserForAReplacementOpensBesideTheOriginal) {
    ASSERT_TRUE(driver.click("label", "Fast"));
    ASSERT_TRUE(driver.wait_for("label", "Missing"));
    ASSERT_TRUE(driver.click("push button", "Reassign \u2026"));
    ASSERT_TRUE(driver.answer_file_dialog("Choose replacement file", "other.ini"));
    EXPECT_TRUE(wait_until([&] { return config_holds(user, "\"path\": \"" + user.file("other.ini").string() + "\""); }))
        << config_of(user);
}

}  // namespace
}  // namespace quendrel::testing
