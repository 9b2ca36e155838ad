// scripts/run as a newcomer types it: it builds the program users run, without the tests' switches,
// into a build folder of its own and starts it from there with the arguments it was given. Without a
// display the program switches real files from the command line; on a display of its own (Xvfb with a
// tray host) it sits in the tray, switches from its menu, opens its window and quits.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "desktop.h"
#include "switcher/tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

// The first start builds the program and its two libraries: minutes on a busy machine of two cores.
constexpr auto build_limit = std::chrono::minutes(40);
// Every later start configures the build folder again and finds nothing to build.
constexpr auto start_limit = std::chrono::minutes(5);

// The build folder scripts/run is pointed at: BUILD_DIR when the test is given one (a tree that is
// built anyway, without test hooks), taken from the source folder as the script takes it, else one of
// the test's own beside this build. The build type is the one the test is given, or the script's own.
fs::path run_build_folder() {
    const fs::path sources = fs::path(QUENDREL_RUN_SCRIPT).parent_path().parent_path();
    return sources / qEnvironmentVariable("BUILD_DIR", QString::fromUtf8(QUENDREL_RUN_BUILD_FOLDER)).toStdString();
}

// One program "Game" with a file and a folder, and its sets Default (the originals) and Fast.
void write_game(const UserSession& user) {
    write_text(user.file("game.ini"), "original\n");
    write_text(user.file("profile") / "a.txt", "original a\n");
    write_text(user.file("fast.ini"), "fast\n");
    write_text(user.file("fast-profile") / "a.txt", "fast a\n");
    write_text(user.file("fast-profile") / "b.txt", "fast b\n");
    const auto path = [&](const char* name) { return user.file(name).string(); };
    write_text(user.data_folder() / "config.json", R"({
  "version": 2,
  "next_id": 5,
  "programs": [
    {
      "id": 1,
      "name": "Game",
      "targets": [
        { "id": 2, "path": ")" + path("game.ini") + R"(", "kind": "file" },
        { "id": 3, "path": ")" + path("profile") + R"(", "kind": "folder" }
      ],
      "sets": [
        { "id": 4, "name": "Default", "files": [] },
        { "id": 5, "name": "Fast", "files": [
          { "target": 2, "path": ")" + path("fast.ini") + R"(" },
          { "target": 3, "path": ")" + path("fast-profile") + R"(" }
        ] }
      ]
    }
  ]
})");
}

bool game_is_fast(const UserSession& user) {
    return read_text(user.file("game.ini")) == "fast\n" &&
           snapshot(user.file("profile")) == snapshot(user.file("fast-profile"));
}

// The set state.json records as active for Game; nothing for the Default set, which has no entry.
std::optional<int> active_set(const UserSession& user) {
    const QByteArray state = QByteArray::fromStdString(read_text(user.data_folder() / "state.json"));
    const QJsonObject active = QJsonDocument::fromJson(state)["active"].toObject();
    if (!active.contains("1")) return std::nullopt;
    return active["1"].toInt();
}

class RunScript : public ::testing::Test {
protected:
    // The first start builds, as a user's first `scripts/run` does, in the test's own environment
    // (a compiler cache of the developer's finds its files); a usage error then ends the program.
    static void SetUpTestSuite() {
        ensure_core_application();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("BUILD_DIR", QString::fromStdString(run_build_folder().native()));
        QProcess run;
        run.setProcessEnvironment(environment);
        run.start(QString::fromUtf8(QUENDREL_RUN_SCRIPT), {"--no-such-option"});
        first_run = finish(run, build_limit);
    }

    void SetUp() override {
        ASSERT_EQ(first_run.exit_code, 2) << "scripts/run did not build and start the program:\n"
                                          << first_run.out << first_run.err;
    }

    // A user of that desktop (none: without a display) who starts scripts/run.
    static void use_run_script(UserSession& user) {
        user.set_program(QUENDREL_RUN_SCRIPT);
        user.set_variable("BUILD_DIR", QString::fromStdString(run_build_folder().native()));
        write_game(user);
    }

    static Finished first_run;
};

Finished RunScript::first_run;

TEST_F(RunScript, BuildsTheProgramUsersRunAndHandsItItsArguments) {
    EXPECT_NE(first_run.err.find("--activate"), std::string::npos) << "no usage text: " << first_run.err;
    const std::string cache = read_text(run_build_folder() / "CMakeCache.txt");
    EXPECT_NE(cache.find("QUENDREL_TEST_HOOKS:BOOL=OFF"), std::string::npos) << "built with the tests' switches";
}

TEST_F(RunScript, SwitchesRealFilesFromTheCommandLineWithoutADisplay) {
    UserSession user(nullptr);
    use_run_script(user);
    const TreeSnapshot original_profile = snapshot(user.file("profile"));

    const Finished fast = user.run({"--activate", "Game", "Fast"}, start_limit);
    ASSERT_EQ(fast.exit_code, 0) << fast.out << fast.err;
    EXPECT_TRUE(game_is_fast(user));
    EXPECT_EQ(active_set(user), 5);

    const Finished back = user.run({"--activate", "game", "default"}, start_limit);
    ASSERT_EQ(back.exit_code, 0) << back.out << back.err;
    EXPECT_EQ(read_text(user.file("game.ini")), "original\n");
    EXPECT_EQ(snapshot(user.file("profile")), original_profile);
    EXPECT_EQ(active_set(user), std::nullopt);
    EXPECT_TRUE(fs::exists(user.data_folder() / "state.json"));
}

TEST_F(RunScript, SitsInTheTraySwitchesFromItsMenuOpensItsWindowAndQuits) {
    Desktop desktop;
    ASSERT_TRUE(desktop.ready()) << "Xvfb and trayer did not start";
    UserSession user(&desktop);
    use_run_script(user);

    QProcess& tray = user.start_tray_instance();
    wait_until([&] { return desktop.shows_tray_icon() || tray.state() == QProcess::NotRunning; }, start_limit);
    ASSERT_TRUE(desktop.shows_tray_icon())
        << tray.readAllStandardOutput().toStdString() << tray.readAllStandardError().toStdString();
    // The program's submenu is the item above Quit; Right opens it on its first set, Default.
    ASSERT_TRUE(desktop.choose_in_tray_menu({"Up", "Up", "Right", "Down", "Return"}));
    EXPECT_TRUE(wait_until([&] { return game_is_fast(user); }));
    EXPECT_TRUE(wait_until([&] { return active_set(user) == 5; }));
    EXPECT_TRUE(wait_until([&] { return switch_cleared(user.data_folder()); }));
    // The program users run holds no test hooks: it wrote no dump of its tray.
    EXPECT_FALSE(fs::exists(user.tray_dump()));

    ASSERT_TRUE(desktop.choose_in_tray_menu({"Down", "Return"}));  // Open settings
    EXPECT_TRUE(wait_until([&] {
        return desktop.x_tool("xdotool", {"search", "--onlyvisible", "--name", "^Quendrel$"}).exit_code == 0;
    }));

    ASSERT_TRUE(desktop.choose_in_tray_menu({"Up", "Return"}));  // Quit
    ASSERT_TRUE(tray.waitForFinished(60000));
    EXPECT_EQ(tray.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tray.exitCode(), 0) << tray.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace quendrel::testing
