// The real program under a real X server with a tray host, used as a user would: its tray icon, a
// global hotkey pressed on the keyboard, the command line beside the running instance, a second start.

#include <gtest/gtest.h>

#include "desktop.h"

namespace quendrel::testing {
namespace {

// One program "Game" with its live file and two sets: Default (the original) and Fast.
void write_game_config(const UserSession& user) {
    write_text(user.file("game.ini"), "original\n");
    write_text(user.file("fast.ini"), "fast\n");
    const std::string live = user.file("game.ini").string();
    const std::string fast = user.file("fast.ini").string();
    write_text(user.data_folder() / "config.json", R"({
  "version": 2,
  "next_id": 4,
  "programs": [
    {
      "id": 1,
      "name": "Game",
      "targets": [
        {
          "id": 2,
          "path": ")" + live + R"(",
          "kind": "file"
        }
      ],
      "sets": [
        {
          "id": 3,
          "name": "Default",
          "files": []
        },
        {
          "id": 4,
          "name": "Fast",
          "hotkey": "Strg+Alt+1",
          "files": [
            {
              "target": 2,
              "path": ")" + fast + R"("
            }
          ]
        }
      ]
    }
  ]
})");
}

bool live_file_is(const UserSession& user, const std::string& content) {
    return read_text(user.file("game.ini")) == content;
}

bool state_records_fast(const UserSession& user) {
    const std::string state = read_text(user.data_folder() / "state.json");
    return state.find("\"1\": 4") != std::string::npos;
}

class ShellOnDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ready()) << "Xvfb and trayer did not start";
        write_game_config(user);
    }

    // Starts the tray instance and waits until its icon sits in the tray host.
    void start_in_tray() {
        user.start_tray_instance();
        ASSERT_TRUE(wait_until([&] { return user.tray_shows("Game: Default"); })) << read_text(user.tray_dump());
        ASSERT_TRUE(wait_until([&] { return tray_host_holds_icon(); }));
    }

    bool tray_host_holds_icon() const {
        const Finished panel = desktop.x_tool("xdotool", {"search", "--name", "^panel$"});
        if (panel.exit_code != 0) return false;
        const QString id = QString::fromStdString(panel.out).split('\n').first();
        // The icon is embedded as a window of the program's class inside the tray host's panel.
        const Finished tree = desktop.x_tool("xwininfo", {"-tree", "-id", id});
        return tree.out.find("(\"quendrel\" \"quendrel\")") != std::string::npos;
    }

    bool settings_window_visible() const {
        return desktop.x_tool("xdotool", {"search", "--onlyvisible", "--name", "^Quendrel$"}).exit_code == 0;
    }

    Desktop desktop;
    UserSession user{&desktop};
};

TEST_F(ShellOnDesktop, StartsIntoTheTrayWithMenuAndTooltip) {
    start_in_tray();
    EXPECT_TRUE(user.tray_shows("[x] Default  <activate:1:3>"));
    EXPECT_TRUE(user.tray_shows("[ ] Fast\tCtrl+Alt+1  <activate:1:4>"));
    EXPECT_FALSE(settings_window_visible());  // with a program configured only the icon shows
}

TEST_F(ShellOnDesktop, HotkeySwitchesTheLiveFile) {
    start_in_tray();
    ASSERT_EQ(desktop.x_tool("xdotool", {"key", "ctrl+alt+1"}).exit_code, 0);
    EXPECT_TRUE(wait_until([&] { return live_file_is(user, "fast\n"); }));
    EXPECT_TRUE(wait_until([&] { return state_records_fast(user); })) << read_text(user.data_folder() / "state.json");
    EXPECT_TRUE(wait_until([&] { return user.tray_shows("Game: Fast"); }));
}

TEST_F(ShellOnDesktop, CommandLineSwitchesAndTheRunningInstanceReloads) {
    start_in_tray();
    const std::string config_before = read_text(user.data_folder() / "config.json");
    const Finished run = user.run({"--activate", "game", "FAST"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(live_file_is(user, "fast\n"));
    EXPECT_TRUE(state_records_fast(user));
    EXPECT_TRUE(wait_until([&] { return user.tray_shows("[x] Fast"); })) << read_text(user.tray_dump());
    EXPECT_TRUE(user.tray_shows("Game: Fast"));
    EXPECT_EQ(read_text(user.data_folder() / "config.json"), config_before);
}

TEST_F(ShellOnDesktop, SecondStartShowsTheFirstInstancesWindow) {
    start_in_tray();
    const Finished second = user.run({});
    EXPECT_EQ(second.exit_code, 0) << second.err;
    EXPECT_TRUE(wait_until([&] { return settings_window_visible(); }));
}

struct UsageCase {
    const char* name;
    bool with_display;
};

class UsageWithoutBlocking : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageWithoutBlocking, ExitsWithTwoAndPrintsTheUsage) {
    std::unique_ptr<Desktop> desktop;
    if (GetParam().with_display) {
        desktop = std::make_unique<Desktop>();
        ASSERT_TRUE(desktop->ready());
    }
    ensure_core_application();
    const UserSession user(desktop.get());
    const Finished run = user.run({"--bogus"}, std::chrono::seconds(20));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("--activate \"<Program>\" \"<Set>\""), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(user.data_folder())) << "a usage error touches no data";
}

INSTANTIATE_TEST_SUITE_P(Table, UsageWithoutBlocking,
                         ::testing::Values(UsageCase{"headless", false}, UsageCase{"on_a_display", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quendrel::testing
