// The program page of the real settings window, driven by clicks on its accessible controls and by
// keys, with the real controller behind it; the outcome is checked in config.json and on disk.

#include <gtest/gtest.h>

#include "desktop.h"
#include "window_driver.h"

namespace quendrel::testing {
namespace {

// One program "Game" with its live file and two sets: Default (the original) and Fast, no hotkeys.
void write_game_config(const UserSession& user) {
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
        write_game_config(user);
        driver.start_program();
        ASSERT_TRUE(wait_until([&] { return user.tray_shows("Game: Default"); })) << read_text(user.tray_dump());
        // A second start shows the running instance's window.
        EXPECT_EQ(user.run({}).exit_code, 0);
        ASSERT_TRUE(driver.wait_for_window("Quendrel"));
        ASSERT_TRUE(driver.wait_for("page tab", "Config sets"));
    }

    Desktop desktop;
    UserSession user{&desktop};
    WindowDriver driver{desktop, user};
};

TEST_F(ProgramPageOnDesktop, ARecordedHotkeyIsSavedAndSwitchesAsAGlobalHotkey) {
    ASSERT_TRUE(driver.click("label", "Fast"));
    ASSERT_TRUE(driver.wait_for("label", "Inactive"));  // the detail pane shows the chosen set
    ASSERT_TRUE(driver.click("push button", "Record"));
    ASSERT_TRUE(driver.wait_for("label", "Press key combination \u2026"));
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

}  // namespace
}  // namespace quendrel::testing
