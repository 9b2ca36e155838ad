// The whole program as a user meets it, from the first start on an empty home folder: the window
// driven by clicks and keys, the tray menu clicked, a global hotkey pressed and the command line
// beside the running instance. After every step the live files, the backups and the data files are
// checked on disk.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "desktop.h"
#include "switcher/tree_snapshot.h"
#include "window_driver.h"

namespace quendrel::testing {
namespace {

constexpr const char* original_game = "original\n";
constexpr const char* original_profile = "original a\n";

class UserJourney : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ready()) << "Xvfb and trayer did not start";
        ASSERT_TRUE(driver.ready()) << "no session bus";
        write_text(game(), original_game);
        write_text(profiles() / "a.txt", original_profile);
        write_text(user.file("night.ini"), "night\n");
    }

    std::filesystem::path game() const { return user.file("game.ini"); }
    std::filesystem::path profiles() const { return user.file("profiles"); }
    std::filesystem::path backups() const { return user.file(".quendrel"); }
    std::string config() const { return read_text(user.data_folder() / "config.json"); }
    std::string state() const { return read_text(user.data_folder() / "state.json"); }

    // The set of that name of the one program, as config.json holds it.
    QJsonObject set_named(const QString& name) const {
        const QJsonArray programs = QJsonDocument::fromJson(QByteArray::fromStdString(config()))["programs"].toArray();
        if (programs.isEmpty()) return {};
        for (const auto set : programs[0].toObject()["sets"].toArray()) {
            if (set.toObject()["name"].toString() == name) return set.toObject();
        }
        return {};
    }

    bool live_files_are(const std::string& game_text, const std::string& profile_text) const {
        return wait_until([&] {
            return read_text(game()) == game_text && read_text(profiles() / "a.txt") == profile_text;
        });
    }

    // From the first switch on, the managed folder keeps the originals, also while they are live.
    void expect_originals_backed_up() const {
        EXPECT_EQ(read_text(backups() / "game.ini.bakbv"), original_game);
        EXPECT_EQ(read_text(backups() / "profiles.bakbv" / "a.txt"), original_profile);
    }

    bool tray_shows_active(const std::string& set) const {
        return wait_until([&] { return user.tray_shows("Game: " + set + "\n"); });
    }

    // Creates a set in the set dialog: its name typed, then what `give_versions` does in the dialog.
    void create_set(const QString& name, const std::function<void()>& give_versions) {
        ASSERT_TRUE(driver.click("push button", "New"));
        ASSERT_TRUE(driver.wait_for("label", "New config set"));
        ASSERT_TRUE(driver.key("ctrl+a"));
        ASSERT_TRUE(driver.type(name));
        give_versions();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(driver.click("push button", "Save"));
        ASSERT_TRUE(wait_until([&] { return !set_named(name).isEmpty(); })) << config();
        ASSERT_TRUE(wait_until([&] { return !driver.find("label", "New config set"); }));
    }

    Desktop desktop;
    UserSession user{&desktop};
    WindowDriver driver{desktop, user};
};

TEST_F(UserJourney, FromTheFirstStartToEverySetSwitchedFromWindowTrayHotkeyAndCommandLine) {
    driver.start_program();
    // Nothing configured yet: the window opens by itself, on the welcome panel.
    ASSERT_TRUE(driver.wait_for("label", "Welcome to Quendrel"));
    ASSERT_TRUE(driver.click("push button", "Add first program"));
    ASSERT_TRUE(driver.wait_for("label", "New program"));
    ASSERT_TRUE(driver.type("Game"));
    ASSERT_TRUE(driver.key("Return"));
    ASSERT_TRUE(wait_until([&] { return config().find("\"name\": \"Game\"") != std::string::npos; })) << config();

    ASSERT_TRUE(driver.click("page tab", "Original files"));
    ASSERT_TRUE(driver.click("push button", "Add file"));
    ASSERT_TRUE(driver.answer_file_dialog("Choose original file", QString::fromStdString(game().string())));
    ASSERT_TRUE(wait_until([&] { return config().find(game().string()) != std::string::npos; })) << config();
    ASSERT_TRUE(driver.click("push button", "Add folder"));
    ASSERT_TRUE(driver.answer_file_dialog("Choose original folder", QString::fromStdString(profiles().string())));
    ASSERT_TRUE(wait_until([&] { return config().find(profiles().string() + "\"") != std::string::npos; }))
        << config();

    // Fast: copies of both originals made by the Copy action, which the user then edits.
    ASSERT_TRUE(driver.click("page tab", "Config sets"));
    ASSERT_NO_FATAL_FAILURE(create_set("Fast", [&] {
        ASSERT_TRUE(driver.click("push button", "Copy", 0));
        ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(user.file("game (Copy).ini")); }));
        ASSERT_TRUE(driver.click("push button", "Copy", 1));
        ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(user.file("profiles (Copy)")); }));
    }));
    EXPECT_EQ(set_named("Fast")["files"].toArray().size(), 2) << config();
    EXPECT_EQ(read_text(user.file("game (Copy).ini")), original_game);
    EXPECT_EQ(read_text(user.file("profiles (Copy)") / "a.txt"), original_profile);
    write_text(user.file("game (Copy).ini"), "fast\n");
    write_text(user.file("profiles (Copy)") / "a.txt", "fast a\n");

    // Night: a file chosen for the live file; the folder keeps its original.
    ASSERT_NO_FATAL_FAILURE(create_set("Night", [&] {
        ASSERT_TRUE(driver.click("push button", "Choose \u2026", 0));
        ASSERT_TRUE(driver.answer_file_dialog("Choose file for this set",
                                              QString::fromStdString(user.file("night.ini").string())));
    }));
    EXPECT_EQ(set_named("Night")["files"].toArray().size(), 1) << config();

    // A hotkey recorded for Fast.
    ASSERT_TRUE(driver.click("label", "Fast"));
    ASSERT_TRUE(driver.click("push button", "Record"));
    ASSERT_TRUE(driver.wait_for("label", "Press key combination \u2026"));
    ASSERT_TRUE(driver.key("ctrl+alt+7"));
    ASSERT_TRUE(wait_until([&] { return set_named("Fast")["hotkey"].toString().endsWith("+Alt+7"); })) << config();
    ASSERT_TRUE(driver.wait_for("push button", "Change"));
    EXPECT_TRUE(live_files_are(original_game, original_profile)) << "recording a hotkey switches nothing";
    EXPECT_FALSE(std::filesystem::exists(backups()));

    // Fast from the window.
    ASSERT_TRUE(driver.click("push button", "Activate this set"));
    EXPECT_TRUE(live_files_are("fast\n", "fast a\n"));
    expect_originals_backed_up();
    EXPECT_TRUE(tray_shows_active("Fast")) << read_text(user.tray_dump());
    EXPECT_TRUE(driver.wait_for("label", "Active: Fast"));

    // Night from the tray menu: the folder gets its original back.
    // The program's submenu is the item above Quit; Right opens it on its first set, Default.
    ASSERT_TRUE(wait_until([&] { return user.tray_shows("Game  (Fast)\n  [ ] Default"); }));
    ASSERT_TRUE(desktop.choose_in_tray_menu({"Up", "Up", "Right", "Down", "Down", "Return"}));
    EXPECT_TRUE(live_files_are("night\n", original_profile));
    expect_originals_backed_up();
    EXPECT_TRUE(tray_shows_active("Night")) << read_text(user.tray_dump());

    // Fast by its hotkey.
    ASSERT_EQ(desktop.x_tool("xdotool", {"key", "ctrl+alt+7"}).exit_code, 0);
    EXPECT_TRUE(live_files_are("fast\n", "fast a\n"));
    expect_originals_backed_up();
    EXPECT_TRUE(tray_shows_active("Fast")) << read_text(user.tray_dump());

    // Default from the command line while the tray instance runs: the originals are back.
    const Finished run = user.run({"--activate", "Game", "Default"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(live_files_are(original_game, original_profile));
    expect_originals_backed_up();
    EXPECT_TRUE(tray_shows_active("Default")) << read_text(user.tray_dump());
    EXPECT_TRUE(driver.wait_for("label", "Active: Default"));
    // The versions themselves are untouched by all of it.
    EXPECT_EQ(read_text(user.file("game (Copy).ini")), "fast\n");
    EXPECT_EQ(read_text(user.file("night.ini")), "night\n");
}

// One program "Game" with its live file and two sets, Fast (hotkey Ctrl+Alt+7) and Night, each with
// a file of its own; Fast is active.
class PreparedJourney : public UserJourney {
protected:
    void SetUp() override {
        UserJourney::SetUp();
        write_text(user.file("fast.ini"), "fast\n");
        write_text(user.data_folder() / "config.json", R"({
  "version": 2,
  "next_id": 6,
  "programs": [
    {
      "id": 1,
      "name": "Game",
      "targets": [ { "id": 2, "path": ")" + game().string() + R"(", "kind": "file" } ],
      "sets": [
        { "id": 3, "name": "Default", "files": [] },
        { "id": 4, "name": "Fast", "hotkey": "Strg+Alt+7",
          "files": [ { "target": 2, "path": ")" + user.file("fast.ini").string() + R"(" } ] },
        { "id": 5, "name": "Night", "files": [ { "target": 2, "path": ")" + user.file("night.ini").string() + R"(" } ] }
      ]
    }
  ]
})");
        const Finished fast = user.run({"--activate", "Game", "Fast"});
        ASSERT_EQ(fast.exit_code, 0) << fast.err;
        ASSERT_EQ(read_text(game()), "fast\n");
    }

    // Starts the tray instance and opens its window with a second start, as a user would.
    QProcess& start_and_open_window() {
        std::filesystem::remove(user.tray_dump());  // what an earlier run showed
        QProcess& program = driver.start_program();
        EXPECT_TRUE(tray_shows_active("Fast")) << read_text(user.tray_dump());
        EXPECT_EQ(user.run({}).exit_code, 0);
        EXPECT_TRUE(driver.wait_for("page tab", "Config sets"));
        return program;
    }

    // Chooses the set in the list and activates it with the bar's button.
    void activate_from_window(const QString& set) {
        ASSERT_TRUE(driver.click("label", set));
        ASSERT_TRUE(driver.click("push button", "Activate this set"));
    }
};

TEST_F(PreparedJourney, AnEditedLiveFileIsKeptInItsSetOnYesDroppedOnNoAndLeftOnCancel) {
    start_and_open_window();

    write_text(game(), "edited for fast\n");
    ASSERT_NO_FATAL_FAILURE(activate_from_window("Night"));
    ASSERT_TRUE(driver.click("push button", "Yes"));
    EXPECT_TRUE(live_files_are("night\n", original_profile));
    EXPECT_EQ(read_text(user.file("fast.ini")), "edited for fast\n");
    EXPECT_TRUE(tray_shows_active("Night"));

    write_text(game(), "edited for night\n");
    ASSERT_NO_FATAL_FAILURE(activate_from_window("Fast"));
    ASSERT_TRUE(driver.click("push button", "No"));
    EXPECT_TRUE(live_files_are("edited for fast\n", original_profile));
    EXPECT_EQ(read_text(user.file("night.ini")), "night\n");
    EXPECT_TRUE(tray_shows_active("Fast"));

    write_text(game(), "edited again\n");
    // The switch to Fast answered before it cleared its helpers; the picture is taken once it has.
    EXPECT_TRUE(wait_until([&] {
        return !std::filesystem::exists(user.data_folder() / "switch-journal.placed.json") &&
               switch_cleared(user.data_folder());
    }));
    const TreeSnapshot files_before = snapshot(game().parent_path());
    const std::string state_before = state();
    ASSERT_NO_FATAL_FAILURE(activate_from_window("Night"));
    ASSERT_TRUE(driver.click("push button", "Cancel"));
    EXPECT_TRUE(wait_until([&] { return !driver.find("push button", "Cancel"); }));
    // The question came once Night's copy was staged: Cancel removed it and the journal again.
    EXPECT_TRUE(wait_until([&] {
        return snapshot(game().parent_path()) == files_before &&
               !std::filesystem::exists(user.data_folder() / "switch-journal.json");
    }));
    EXPECT_EQ(state(), state_before);
    EXPECT_EQ(read_text(game()), "edited again\n");
    EXPECT_EQ(read_text(user.file("fast.ini")), "edited for fast\n");
    EXPECT_EQ(read_text(user.file("night.ini")), "night\n");
    EXPECT_TRUE(tray_shows_active("Fast"));
    EXPECT_EQ(read_text(backups() / "game.ini.bakbv"), original_game);
}

TEST_F(PreparedJourney, QuitFromTheTrayThenTheNextStartFindsEverythingAndTheWindowReopensFromTheTray) {
    QProcess& program = start_and_open_window();
    ASSERT_TRUE(driver.wait_for("label", "Active: Fast"));
    const std::string config_before = config();
    const std::string state_before = state();

    ASSERT_TRUE(desktop.choose_in_tray_menu({"Up", "Return"}));  // Quit
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    // The next start: the same sets, hotkey, active set, live file and backup.
    start_and_open_window();
    EXPECT_EQ(config(), config_before);
    EXPECT_EQ(state(), state_before);
    EXPECT_TRUE(driver.wait_for("label", "Active: Fast"));
    EXPECT_TRUE(driver.wait_for("label", "Night"));
    EXPECT_EQ(read_text(game()), "fast\n");
    EXPECT_EQ(read_text(backups() / "game.ini.bakbv"), original_game);

    // Closed, the window goes; the program stays in the tray, whose icon opens it again.
    ASSERT_TRUE(driver.close_window("Quendrel"));
    EXPECT_EQ(program.state(), QProcess::Running);
    ASSERT_TRUE(desktop.double_click_tray_icon());
    ASSERT_TRUE(driver.wait_for_window("Quendrel"));
    EXPECT_TRUE(driver.wait_for("label", "Active: Fast"));
}

}  // namespace
}  // namespace quendrel::testing
