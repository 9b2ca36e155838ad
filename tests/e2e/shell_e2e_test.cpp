// The real program under a real X server with a tray host, used as a user would: its tray icon, a
// global hotkey pressed on the keyboard, the command line beside the running instance, a second start.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <set>
#include <sstream>

#include "desktop.h"
#include "switcher/tree_snapshot.h"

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

// The icon is embedded as a window of the program's class inside the tray host's panel.
bool tray_host_holds_icon(const Desktop& desktop) {
    const Finished panel = desktop.x_tool("xdotool", {"search", "--name", "^panel$"});
    if (panel.exit_code != 0) return false;
    const QString id = QString::fromStdString(panel.out).split('\n').first();
    const Finished tree = desktop.x_tool("xwininfo", {"-tree", "-id", id});
    return tree.out.find("(\"quendrel\" \"quendrel\")") != std::string::npos;
}

bool window_titled_quendrel_shows(const Desktop& desktop) {
    return desktop.x_tool("xdotool", {"search", "--onlyvisible", "--name", "^Quendrel$"}).exit_code == 0;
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
        tray = &user.start_tray_instance();
        ASSERT_TRUE(wait_until([&] { return user.tray_shows("Game: Default"); })) << read_text(user.tray_dump());
        ASSERT_TRUE(wait_until([&] { return tray_host_holds_icon(); }));
    }

    bool tray_host_holds_icon() const { return quendrel::testing::tray_host_holds_icon(desktop); }

    bool settings_window_visible() const { return window_titled_quendrel_shows(desktop); }

    std::filesystem::path files() const { return user.file("game.ini").parent_path(); }
    std::filesystem::path state_file() const { return user.data_folder() / "state.json"; }
    bool journal_exists() const { return std::filesystem::exists(user.data_folder() / "switch-journal.json"); }
    // Game's journal that a start could not settle, where it waits for a later one.
    bool journal_waits() const {
        return std::filesystem::exists(user.data_folder() / "switch-journal.waiting-1.json");
    }
    bool cleared() const { return switch_cleared(user.data_folder()); }

    // A switch of another data folder in the live file's folder, as a process of its own: it holds the
    // folder's lock until its input closes, 20 seconds at the most, then removes the lock file as a
    // switch does. Returns once the lock is held.
    void hold_target_folder(QProcess& other) const {
        const auto lock = QString::fromStdString((files() / ".quendrel" / "switch.lock").string());
        const auto holding = user.home() / "holding";
        other.start("flock", {"--exclusive", lock, "-c",
                              "touch '" + QString::fromStdString(holding.string()) +
                                  "'; timeout 20 head -c 1 >/dev/null; rm -f '" + lock + "'"});
        ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(holding); }));
    }

    std::size_t boxes_open() const {
        const Finished found = desktop.x_tool("xdotool", {"search", "--onlyvisible", "--name", "^Quendrel$"});
        return static_cast<std::size_t>(std::ranges::count(found.out, '\n'));
    }

    // Ended by the signal, as it would have ended without a switch running.
    static void expect_ended_by(QProcess& process, int signal_number) {
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(process.exitCode(), signal_number) << process.readAllStandardError().toStdString();
    }

    Desktop desktop;
    UserSession user{&desktop};
    QProcess* tray = nullptr;  // the tray instance, once started
};

TEST_F(ShellOnDesktop, StartsIntoTheTrayWithMenuAndTooltip) {
    start_in_tray();
    EXPECT_TRUE(user.tray_shows("[x] Default  <activate:1:3>"));
    EXPECT_TRUE(user.tray_shows("[ ] Fast\tCtrl+Alt+1  <activate:1:4>"));
    EXPECT_FALSE(settings_window_visible());  // with a program configured only the icon shows
}

// A menu closed without a choice leaves the icon as it was: resting the pointer on it shows the tooltip.
TEST_F(ShellOnDesktop, TheTooltipShowsAfterTheMenuWasClosedWithEscape) {
    start_in_tray();
    ASSERT_TRUE(desktop.open_tray_menu());
    ASSERT_TRUE(desktop.dismiss_tray_menu());
    ASSERT_FALSE(desktop.tooltip_shown());
    ASSERT_TRUE(desktop.hover_tray_icon());
    EXPECT_TRUE(wait_until([&] { return desktop.tooltip_shown(); }));
}

// At login the panel and the autostart entries start together, and the panel may well come second.
class TrayStartBeforeThePanel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ready()) << "Xvfb did not start";
        write_game_config(user);
        tray = &user.start_tray_instance();
    }

    // Whether some process holds a lock on the file, as the kernel lists them; looking takes none.
    static bool locked(const std::filesystem::path& file) {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) return false;
        return read_text("/proc/locks").find(":" + std::to_string(info.st_ino) + " ") != std::string::npos;
    }

    Desktop desktop{false};
    UserSession user{&desktop};
    QProcess* tray = nullptr;
};

TEST_F(TrayStartBeforeThePanel, WaitsForTheTrayHostAndSitsInIt) {
    // The panel comes 10 s later; the program must still be waiting for it then.
    EXPECT_FALSE(tray->waitForFinished(10000)) << tray->readAllStandardError().toStdString();
    ASSERT_TRUE(desktop.start_tray_host());
    EXPECT_TRUE(wait_until([&] { return tray_host_holds_icon(desktop); }));
    EXPECT_TRUE(user.tray_shows("Game: Default")) << read_text(user.tray_dump());
    EXPECT_EQ(tray->state(), QProcess::Running);
}

// Another start while the first one still waits for the panel: the first one shows its window once it
// sits in the tray.
TEST_F(TrayStartBeforeThePanel, ASecondStartMeanwhileShowsTheWindowOnceTheTrayIsUp) {
    ASSERT_TRUE(wait_until([&] { return locked(user.runtime_folder() / "quendrel/instance.lock"); }))
        << tray->readAllStandardError().toStdString();
    const Finished second = user.run({});
    EXPECT_EQ(second.exit_code, 0) << second.err;

    ASSERT_TRUE(desktop.start_tray_host());
    ASSERT_TRUE(wait_until([&] { return tray_host_holds_icon(desktop); }));
    EXPECT_TRUE(wait_until([&] { return window_titled_quendrel_shows(desktop); }));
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
    // The tooltip may follow the menu a moment later.
    EXPECT_TRUE(wait_until([&] { return user.tray_shows("Game: Fast"); })) << read_text(user.tray_dump());
    EXPECT_EQ(read_text(user.data_folder() / "config.json"), config_before);
}

TEST_F(ShellOnDesktop, SecondStartShowsTheFirstInstancesWindow) {
    start_in_tray();
    const Finished second = user.run({});
    EXPECT_EQ(second.exit_code, 0) << second.err;
    EXPECT_TRUE(wait_until([&] { return settings_window_visible(); }));
}

TEST_F(ShellOnDesktop, HoldingAHotkeyActivatesOnce) {
    start_in_tray();
    const auto live_file = user.file("game.ini");
    // Every activation, a reapply too, puts a fresh copy in place, so each one shows as a new inode.
    std::set<std::uintmax_t> versions;
    const auto note_version = [&] {
        struct stat info {};
        if (::stat(live_file.c_str(), &info) == 0) versions.insert(info.st_ino);
    };
    note_version();
    ASSERT_EQ(desktop.x_tool("xdotool", {"keydown", "ctrl+alt+1"}).exit_code, 0);
    EXPECT_TRUE(wait_until([&] { return live_file_is(user, "fast\n"); }));
    // Held well past the key-repeat delay: repeated presses must not count.
    const auto release_at = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    wait_until([&] {
        note_version();
        return std::chrono::steady_clock::now() > release_at;
    });
    ASSERT_EQ(desktop.x_tool("xdotool", {"keyup", "ctrl+alt+1"}).exit_code, 0);
    note_version();
    EXPECT_EQ(versions.size(), 2u) << "the live file was replaced " << versions.size() - 1 << " times";
    // Released and pressed again: that is a second activation.
    ASSERT_EQ(desktop.x_tool("xdotool", {"key", "ctrl+alt+1"}).exit_code, 0);
    EXPECT_TRUE(wait_until([&] {
        note_version();
        return versions.size() == 3;
    }));
}

// Another process holds the switch lock, as a long switch from the command line does: the tray does
// not sit waiting for it but says so, and switches once the other one is done.
TEST_F(ShellOnDesktop, AHotkeyWhileAnotherProcessSwitchesSaysSoAndWorksAgainAfterwards) {
    const auto box_log = user.home() / "boxes.txt";
    user.set_variable("QUENDREL_BOX_LOG", QString::fromStdString(box_log.string()));
    start_in_tray();
    const auto holding = user.home() / "holding";
    QProcess other;
    other.start("flock", {"--exclusive", QString::fromStdString((user.data_folder() / "switch.lock").string()), "-c",
                          "touch '" + QString::fromStdString(holding.string()) + "'; read line"});
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(holding); }));

    ASSERT_EQ(desktop.x_tool("xdotool", {"key", "ctrl+alt+1"}).exit_code, 0);
    ASSERT_TRUE(wait_until([&] { return read_text(box_log).find("Another switch is still running.") != std::string::npos; }))
        << read_text(box_log);
    ASSERT_TRUE(desktop.answer_box("Return"));
    EXPECT_TRUE(live_file_is(user, "original\n"));

    other.closeWriteChannel();  // the other switch ends
    ASSERT_TRUE(other.waitForFinished(10000));
    ASSERT_EQ(desktop.x_tool("xdotool", {"key", "ctrl+alt+1"}).exit_code, 0);
    EXPECT_TRUE(wait_until([&] { return live_file_is(user, "fast\n"); }));
}

// A first switch to Fast was cut short with its copy staged beside the original, and its journal left
// damaged; at the next start a switch of another data folder works in the live file's folder. The
// staged copy shows itself a copy, but removing it waits for the other switch no longer than a switch
// from the tray would: the tray comes up and says that Game's switch waits, and why, the copy still
// there.
TEST_F(ShellOnDesktop, AStartWithADamagedJournalWhileAnotherSwitchWorksInTheTargetFolderComesUpAndSaysSo) {
    const auto box_log = user.home() / "boxes.txt";
    user.set_variable("QUENDREL_BOX_LOG", QString::fromStdString(box_log.string()));
    const auto staged = files() / ".quendrel" / "game.ini.new";
    write_text(staged, read_text(user.file("fast.ini")));
    write_text(user.data_folder() / "switch-journal.json", std::string(600, '\0'));
    QProcess other;
    ASSERT_NO_FATAL_FAILURE(hold_target_folder(other));

    tray = &user.start_tray_instance();
    ASSERT_TRUE(wait_until([&] {
        return read_text(box_log).find("An interrupted switch could not be finished or undone yet (Another switch is "
                                       "still running.); nothing was changed.") != std::string::npos;
    })) << read_text(box_log);
    EXPECT_EQ(other.state(), QProcess::Running) << "the start waited until the other switch let go";
    EXPECT_TRUE(wait_until([&] { return tray_host_holds_icon(); }));
    EXPECT_TRUE(journal_waits());
    EXPECT_EQ(read_text(staged), "fast\n");
    other.closeWriteChannel();
    EXPECT_TRUE(other.waitForFinished(10000));
}

struct BusyCase {
    const char* name;
    const char* language;
    const char* busy;
};

class TargetFolderHeldOnDesktop : public ShellOnDesktop, public ::testing::WithParamInterface<BusyCase> {};

// A switch of another data folder (another user's, an elevated run's) works in the live file's folder
// and holds its lock: the tray does not sit waiting for it but says so within its brief wait, with
// nothing changed, and switches once the other one is done.
TEST_P(TargetFolderHeldOnDesktop, AHotkeySaysAnotherSwitchRunsWithoutWaitingForIt) {
    user.set_variable("LANGUAGE", GetParam().language);
    const auto box_log = user.home() / "boxes.txt";
    user.set_variable("QUENDREL_BOX_LOG", QString::fromStdString(box_log.string()));
    tray = &user.start_tray_instance();
    ASSERT_TRUE(wait_until([&] { return tray_host_holds_icon(); })) << read_text(user.tray_dump());
    ASSERT_EQ(desktop.x_tool("xdotool", {"key", "ctrl+alt+1"}).exit_code, 0);
    ASSERT_TRUE(wait_until([&] { return state_records_fast(user) && !journal_exists() && cleared(); }));
    const auto live_inode = [&] {
        struct stat info {};
        return ::stat(user.file("game.ini").c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const auto inode_before = live_inode();
    const TreeSnapshot files_before = snapshot(files());
    const std::string state_before = read_text(state_file());

    // The other switch lets go by itself long after the tray's wait; a tray that waited for it would
    // then switch instead of saying so.
    QProcess other;
    ASSERT_NO_FATAL_FAILURE(hold_target_folder(other));

    ASSERT_EQ(desktop.x_tool("xdotool", {"key", "ctrl+alt+1"}).exit_code, 0);
    ASSERT_TRUE(wait_until([&] { return read_text(box_log).find(GetParam().busy) != std::string::npos; }))
        << read_text(box_log);
    EXPECT_EQ(other.state(), QProcess::Running) << "the tray waited until the other switch let go";
    ASSERT_TRUE(desktop.answer_box("Return"));
    EXPECT_EQ(live_inode(), inode_before);
    EXPECT_EQ(read_text(state_file()), state_before);
    TreeSnapshot files_after_refusal = snapshot(files());
    files_after_refusal.erase(".quendrel/switch.lock");
    EXPECT_EQ(files_after_refusal, files_before);

    other.closeWriteChannel();  // the other switch ends
    ASSERT_TRUE(other.waitForFinished(10000));
    ASSERT_EQ(desktop.x_tool("xdotool", {"key", "ctrl+alt+1"}).exit_code, 0);
    EXPECT_TRUE(wait_until([&] { return live_inode() != inode_before && !journal_exists(); }));
    EXPECT_TRUE(live_file_is(user, "fast\n"));
}

INSTANTIATE_TEST_SUITE_P(Languages, TargetFolderHeldOnDesktop,
                         ::testing::Values(BusyCase{"english", "en", "error: Another switch is still running."},
                                           BusyCase{"german", "de", "error: Ein anderer Wechsel l\u00e4uft noch."}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fast was put in place by its hotkey and its live file edited since, so pressing the hotkey again asks
// first. While that real box is open the switch holds its lock and its staged copy.
class EditQuestionOnDesktop : public ShellOnDesktop {
protected:
    void SetUp() override {
        ShellOnDesktop::SetUp();
        user.set_variable("QUENDREL_BOX_LOG", QString::fromStdString(box_log().string()));
        ASSERT_NO_FATAL_FAILURE(start_in_tray());
        press_hotkey();
        ASSERT_TRUE(wait_until([&] { return state_records_fast(user) && !journal_exists() && cleared(); }));
        ASSERT_TRUE(wait_until([&] { return user.tray_shows("Game: Fast"); })) << read_text(user.tray_dump());
        write_text(user.file("game.ini"), "edited\n");
        files_before = snapshot(files());
        state_before = read_text(state_file());
    }

    std::filesystem::path box_log() const { return user.home() / "boxes.txt"; }

    void press_hotkey() const { ASSERT_EQ(desktop.x_tool("xdotool", {"key", "ctrl+alt+1"}).exit_code, 0); }

    std::size_t boxes_saying(const std::string& text) const {
        const std::string log = read_text(box_log());
        std::size_t count = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }
    std::size_t questions() const { return boxes_saying("The following files were modified"); }

    // Presses the hotkey again and waits for the question.
    void ask() const {
        press_hotkey();
        ASSERT_TRUE(wait_until([&] { return questions() == 1; })) << read_text(box_log());
    }

    // The staged copy and the journal are gone; files, backups and state.json are as before.
    void expect_nothing_switched() const {
        EXPECT_TRUE(wait_until([&] { return snapshot(files()) == files_before && !journal_exists(); }));
        EXPECT_EQ(read_text(state_file()), state_before);
        EXPECT_EQ(questions(), 1u) << read_text(box_log());
    }

    TreeSnapshot files_before;
    std::string state_before;
};

TEST_F(EditQuestionOnDesktop, CancelRemovesEverythingTheSwitchStaged) {
    ASSERT_NO_FATAL_FAILURE(ask());
    ASSERT_TRUE(desktop.answer_box("Escape"));
    expect_nothing_switched();
    EXPECT_TRUE(user.tray_shows("Game: Fast"));
}

// Applying the active set again after its live file was edited: Yes keeps the edit in the set's file and live.
TEST_F(EditQuestionOnDesktop, YesWhileReapplyingKeepsTheEditLiveAndInTheSet) {
    const auto live_inode = [&] {
        struct stat info {};
        return ::stat(user.file("game.ini").c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const auto before = live_inode();
    ASSERT_NO_FATAL_FAILURE(ask());
    ASSERT_TRUE(desktop.answer_box("Return"));  // Yes is the default answer
    EXPECT_TRUE(wait_until([&] { return live_inode() != before && !journal_exists(); }));
    EXPECT_EQ(read_text(user.file("fast.ini")), "edited\n");
    EXPECT_TRUE(live_file_is(user, "edited\n"));

    // The edit is the set's own now: reapplying it again asks nothing.
    const auto reapplied = live_inode();
    press_hotkey();
    EXPECT_TRUE(wait_until([&] { return live_inode() != reapplied && !journal_exists(); }));
    EXPECT_TRUE(live_file_is(user, "edited\n"));
    EXPECT_EQ(questions(), 1u) << read_text(box_log());
}

TEST_F(EditQuestionOnDesktop, TheHotkeyPressedAgainWhileTheQuestionIsOpenStartsNoSecondSwitch) {
    ASSERT_NO_FATAL_FAILURE(ask());
    press_hotkey();
    ASSERT_TRUE(wait_until([&] { return boxes_saying("error: Another switch is still running.") == 1; }))
        << read_text(box_log());
    ASSERT_TRUE(wait_until([&] { return boxes_open() == 2; }));
    ASSERT_TRUE(desktop.answer_box("Return"));  // the error box, above the question
    ASSERT_TRUE(wait_until([&] { return boxes_open() == 1; }));
    ASSERT_TRUE(desktop.answer_box("Escape"));  // the question: Cancel
    expect_nothing_switched();
    EXPECT_TRUE(live_file_is(user, "edited\n"));
}

// A request to end the program (a logout, a kill) while the question is open does not wait for an
// answer: the box closes as Cancel, the switch is undone and the program ends by the signal.
TEST_F(EditQuestionOnDesktop, AnEndRequestWhileTheQuestionIsOpenCancelsItAndEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(ask());
    ASSERT_TRUE(wait_until([&] { return boxes_open() == 1; }));
    ASSERT_TRUE(journal_exists()) << "the question comes once the switch has staged its copy";
    tray->terminate();
    expect_ended_by(*tray, SIGTERM);
    expect_nothing_switched();
}

// Killed while the question is open, the program leaves its staged copy and the journal; the next
// start undoes them.
TEST_F(EditQuestionOnDesktop, KilledWhileTheQuestionIsOpenTheNextStartUndoesTheStaging) {
    ASSERT_NO_FATAL_FAILURE(ask());
    tray->kill();
    ASSERT_TRUE(tray->waitForFinished(20000));
    EXPECT_TRUE(journal_exists());
    EXPECT_NE(snapshot(files()), files_before) << "the question came before anything was staged";
    user.start_tray_instance();
    expect_nothing_switched();
}

// A start while another process holds the switch lock (a long switch from the command line) does not
// wait for it: the tray comes up at once, and what the killed run left is undone once the lock is free.
TEST_F(EditQuestionOnDesktop, AStartWhileAnotherProcessSwitchesComesUpAtOnceAndSettlesOnceItIsDone) {
    ASSERT_NO_FATAL_FAILURE(ask());
    tray->kill();
    ASSERT_TRUE(tray->waitForFinished(20000));
    ASSERT_TRUE(journal_exists());
    const auto holding = user.home() / "holding";
    QProcess other;
    other.start("flock", {"--exclusive", QString::fromStdString((user.data_folder() / "switch.lock").string()), "-c",
                          "touch '" + QString::fromStdString(holding.string()) + "'; read line"});
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(holding); }));
    std::filesystem::remove(user.tray_dump());

    tray = &user.start_tray_instance();
    ASSERT_TRUE(wait_until([&] { return user.tray_shows("Game: Fast") && tray_host_holds_icon(); }))
        << read_text(user.tray_dump());
    EXPECT_TRUE(journal_exists()) << "settled while another process held the switch lock";
    EXPECT_EQ(boxes_saying("Another switch is still running."), 0u) << read_text(box_log());

    other.closeWriteChannel();  // the other switch ends
    ASSERT_TRUE(other.waitForFinished(10000));
    expect_nothing_switched();
    EXPECT_TRUE(wait_until([&] { return boxes_saying("was undone; the files are as they were before it.") == 1; }))
        << read_text(box_log());
    EXPECT_TRUE(user.tray_shows("Game: Fast"));
}

// A start while a switch of another data folder works in the live file's folder: settling what the
// killed run left waits for it no longer than a switch from the tray would; the tray comes up and says
// that nothing was settled yet, and why.
TEST_F(EditQuestionOnDesktop, AStartWhileAnotherSwitchWorksInTheTargetFolderComesUpAndSaysSo) {
    ASSERT_NO_FATAL_FAILURE(ask());
    tray->kill();
    ASSERT_TRUE(tray->waitForFinished(20000));
    ASSERT_TRUE(journal_exists());
    // The lock file of the killed run stays; the other switch takes it over.
    TreeSnapshot files_left = snapshot(files());
    files_left.erase(".quendrel/switch.lock");
    // It lets go by itself long after the tray's wait.
    QProcess other;
    ASSERT_NO_FATAL_FAILURE(hold_target_folder(other));

    tray = &user.start_tray_instance();
    ASSERT_TRUE(wait_until([&] {
        return boxes_saying("An interrupted switch could not be finished or undone yet (Another switch is still "
                            "running.); nothing was changed.") == 1;
    })) << read_text(box_log());
    EXPECT_EQ(other.state(), QProcess::Running) << "the start waited until the other switch let go";
    EXPECT_TRUE(wait_until([&] { return tray_host_holds_icon(); }));
    EXPECT_TRUE(journal_waits());
    TreeSnapshot files_now = snapshot(files());
    files_now.erase(".quendrel/switch.lock");
    EXPECT_EQ(files_now, files_left);
    other.closeWriteChannel();
    EXPECT_TRUE(other.waitForFinished(10000));
}

// Killed while the question is open, and the live file's folder is not there at the next start (a
// drive not mounted yet at login): the tray comes up and says that Game's switch waits, and why; the
// journal waits for a later start, nothing set aside.
TEST_F(EditQuestionOnDesktop, AStartWhileTheTargetsFolderIsNotThereComesUpAndSaysTheSwitchWaits) {
    ASSERT_NO_FATAL_FAILURE(ask());
    tray->kill();
    ASSERT_TRUE(tray->waitForFinished(20000));
    ASSERT_TRUE(journal_exists());
    const auto away = files().parent_path() / "files.elsewhere";
    std::filesystem::rename(files(), away);
    const TreeSnapshot files_left = snapshot(away);

    tray = &user.start_tray_instance();
    ASSERT_TRUE(wait_until([&] {
        return boxes_saying("An interrupted switch could not be finished or undone yet (the folder " + files().string() +
                            " is not there); nothing was changed.") == 1;
    })) << read_text(box_log());
    EXPECT_TRUE(wait_until([&] { return tray_host_holds_icon(); }));
    EXPECT_TRUE(journal_waits());
    EXPECT_EQ(snapshot(away), files_left);
    std::filesystem::rename(away, files());
}

// The command line of another process waits for the switch lock until the question is answered.
TEST_F(EditQuestionOnDesktop, ASwitchFromAnotherProcessFollowsOnceTheQuestionIsAnswered) {
    ASSERT_NO_FATAL_FAILURE(ask());
    auto other = user.start({"--activate", "Game", "Default"});
    ASSERT_TRUE(desktop.answer_box("Return"));  // Yes
    const Finished finished = finish(*other);
    EXPECT_EQ(finished.exit_code, 0) << finished.err;
    EXPECT_TRUE(live_file_is(user, "original\n"));
    EXPECT_EQ(read_text(user.file("fast.ini")), "edited\n");
    EXPECT_EQ(read_text(state_file()).find("\"1\":"), std::string::npos) << read_text(state_file());
    EXPECT_TRUE(wait_until([&] { return user.tray_shows("Game: Default"); })) << read_text(user.tray_dump());
    EXPECT_EQ(questions(), 1u) << read_text(box_log());
}

// Fast was put in place from the command line and its live file edited since, so switching back from
// the command line asks in a real box (the program users run, which loads its display for it).
class EditQuestionOfTheCommandLine : public ShellOnDesktop {
protected:
    void SetUp() override {
        ShellOnDesktop::SetUp();
        const Finished switched = user.run({"--activate", "Game", "Fast"});
        ASSERT_EQ(switched.exit_code, 0) << switched.err;
        ASSERT_TRUE(wait_until([&] { return cleared(); }));
        write_text(user.file("game.ini"), "edited\n");
        files_before = snapshot(files());
        state_before = read_text(state_file());
    }

    TreeSnapshot files_before;
    std::string state_before;
};

// An end request (a logout, a kill) while the box is open: the box closes as Cancel, the staged copy
// goes and the program ends by the signal.
TEST_F(EditQuestionOfTheCommandLine, AnEndRequestWhileTheQuestionIsOpenCancelsItAndEndsTheProgram) {
    auto run = user.start({"--activate", "Game", "Default"});
    ASSERT_TRUE(wait_until([&] { return boxes_open() == 1 && journal_exists(); }))
        << run->readAllStandardError().toStdString();
    run->terminate();
    expect_ended_by(*run, SIGTERM);
    EXPECT_NE(run->readAllStandardError().toStdString().find("The following files were modified"), std::string::npos);
    EXPECT_EQ(snapshot(files()), files_before);
    EXPECT_EQ(read_text(state_file()), state_before);
    EXPECT_FALSE(journal_exists());
}

struct QuitCase {
    const char* name;
    bool window_open;
    // Started as users start it, or as the tray tests start it, waiting for the tray's first dump.
    bool program_users_run;
};

class QuitFromTheTray : public ShellOnDesktop, public ::testing::WithParamInterface<QuitCase> {};

// With the settings window open or not: everything the program built goes before its toolkit.
TEST_P(QuitFromTheTray, EndsTheProgramWithZero) {
    std::unique_ptr<QProcess> users_program;
    QProcess& tray = GetParam().program_users_run ? *(users_program = user.start({})) : user.start_tray_instance();
    if (!GetParam().program_users_run) {
        ASSERT_TRUE(wait_until([&] { return user.tray_shows("Game: Default"); })) << read_text(user.tray_dump());
    }
    ASSERT_TRUE(wait_until([&] { return tray_host_holds_icon(); }));
    if (GetParam().window_open) {
        ASSERT_EQ(user.run({}).exit_code, 0);
        ASSERT_TRUE(wait_until([&] { return settings_window_visible(); }));
    }
    ASSERT_TRUE(desktop.choose_in_tray_menu({"Up", "Return"}));  // Quit
    ASSERT_TRUE(tray.waitForFinished(20000));
    EXPECT_EQ(tray.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tray.exitCode(), 0) << tray.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, QuitFromTheTray,
                         ::testing::Values(QuitCase{"tray_only", false, false}, QuitCase{"window_open", true, false},
                                           QuitCase{"program_users_run_window_open", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder this user cannot change, as a folder of root's is for a user: chmod does not stop root,
// the immutable attribute does.
class LockedFolder {
public:
    explicit LockedFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        if (::getuid() == 0) {
            locked_ = QProcess::execute("chattr", {"+i", QString::fromStdString(folder_.string())}) == 0;
        } else {
            locked_ = ::chmod(folder_.c_str(), 0555) == 0;
        }
    }
    ~LockedFolder() {
        if (::getuid() == 0) QProcess::execute("chattr", {"-i", QString::fromStdString(folder_.string())});
        else ::chmod(folder_.c_str(), 0755);
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    bool locked() const { return locked_; }

private:
    std::filesystem::path folder_;
    bool locked_ = false;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A pkexec on PATH that runs the elevated command without any privileges, noting what it was asked;
// the program's own folder is unchangeable, so the switch meets denied access, elevated or not. The
// retry is offered only by an install that root alone can change: the installed program is copied
// where only root can write, wherever the build folder lies.
class ElevatedRunOnDesktop : public ShellOnDesktop {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "an install that root alone can change needs root";
        ShellOnDesktop::SetUp();
        roots_install.emplace("/run");
        std::filesystem::permissions(roots_install->path(), std::filesystem::perms::owner_all |
                                                                std::filesystem::perms::group_read |
                                                                std::filesystem::perms::group_exec |
                                                                std::filesystem::perms::others_read |
                                                                std::filesystem::perms::others_exec);
        const std::filesystem::path staged = std::filesystem::path(program_path().toStdString()).parent_path().parent_path();
        std::filesystem::copy(staged, roots_install->path(), std::filesystem::copy_options::recursive);
        user.set_program(*roots_install / "bin" / "quendrel");
        write_text(bin() / "pkexec", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + pkexec_arguments().string() +
                                         "\"\nexec \"$@\"\n");
        std::filesystem::permissions(bin() / "pkexec", std::filesystem::perms::owner_all);
        user.set_variable("PATH", QString::fromStdString(bin().string()) + ":" + qEnvironmentVariable("PATH"));
        locked = std::make_unique<LockedFolder>(user.file("game.ini").parent_path());
        if (!locked->locked()) GTEST_SKIP() << "cannot make a folder unchangeable here";
    }

    std::filesystem::path bin() const { return user.home() / "bin"; }
    std::filesystem::path pkexec_arguments() const { return bin() / "pkexec.args"; }

    // The elevated run was asked for this session's folders.
    void expect_elevated_run_for_this_session() const {
        const auto arguments = lines_of(read_text(pkexec_arguments()));
        EXPECT_NE(std::ranges::find(arguments, "--elevated"), arguments.end());
        EXPECT_NE(std::ranges::find(arguments, "HOME=" + user.home().string()), arguments.end());
        EXPECT_TRUE(live_file_is(user, "original\n"));
    }

    std::optional<TempFolder> roots_install;  // in /run, made once the test runs as root
    std::unique_ptr<LockedFolder> locked;
};

TEST_F(ElevatedRunOnDesktop, TheCommandLineShowsTheElevatedFailureAndExitsWithItsCode) {
    auto run = user.start({"--activate", "Game", "Fast"});
    ASSERT_TRUE(desktop.answer_box("Return")) << "no retry question";  // Yes is the default answer
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(pkexec_arguments()); }));
    ASSERT_TRUE(desktop.answer_box("Return")) << "no box with the elevated run's outcome";
    const Finished finished = finish(*run);
    EXPECT_EQ(finished.exit_code, 1) << finished.err;
    // The question names the failure first; the elevated run's own failure says it again after it.
    const std::string question_end = "Retry with administrator privileges?\n";
    const std::size_t asked = finished.err.find(question_end);
    ASSERT_NE(asked, std::string::npos) << finished.err;
    const std::string error = finished.err.substr(0, finished.err.find("\n\n"));
    EXPECT_NE(finished.err.find(error, asked + question_end.size()), std::string::npos) << finished.err;
    expect_elevated_run_for_this_session();
}

TEST_F(ElevatedRunOnDesktop, TheTrayShowsTheElevatedFailureAsItsOwn) {
    const auto box_log = user.home() / "boxes.txt";
    user.set_variable("QUENDREL_BOX_LOG", QString::fromStdString(box_log.string()));
    start_in_tray();

    ASSERT_EQ(desktop.x_tool("xdotool", {"key", "ctrl+alt+1"}).exit_code, 0);
    ASSERT_TRUE(desktop.answer_box("Return")) << "no retry question";  // Yes is the default answer
    ASSERT_TRUE(wait_until([&] { return read_text(box_log).find("error: ") != std::string::npos; }))
        << read_text(box_log);
    ASSERT_TRUE(desktop.answer_box("Return"));

    const std::string boxes = read_text(box_log);
    const std::string question_error = boxes.substr(std::string("warning: ").size(), boxes.find("\n\n") - 9);
    EXPECT_NE(boxes.find("error: " + question_error), std::string::npos)
        << "the elevated run's own failure is shown:\n" << boxes;
    expect_elevated_run_for_this_session();
}

struct BoxCase {
    const char* name;
    QStringList arguments;
    int exit_code;
    const char* text;  // what the box says, also on stderr
};

class CommandLineBoxOnDesktop : public ShellOnDesktop, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(CommandLineBoxOnDesktop, WaitsForTheBoxThenExitsWithItsCode) {
    // The test build answers boxes from the environment only in the tray instance: the command line
    // shows the real one.
    user.set_variable("QUENDREL_BOX_ANSWER", "cancel");
    auto run = user.start(GetParam().arguments);
    ASSERT_TRUE(desktop.answer_box("Return"));
    const Finished finished = finish(*run);
    EXPECT_EQ(finished.exit_code, GetParam().exit_code) << finished.err;
    EXPECT_NE(finished.err.find(GetParam().text), std::string::npos) << finished.err;
    EXPECT_TRUE(live_file_is(user, "original\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineBoxOnDesktop,
    ::testing::Values(BoxCase{"usage", {"--bogus"}, 2, "--activate \"<Program>\" \"<Set>\""},
                      BoxCase{"unknown_set", {"--activate", "Game", "Slow"}, 1,
                              "Config set \u201cSlow\u201d not found in \u201cGame\u201d."}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoDisplayCase {
    const char* name;
    const char* display;   // nullptr: not set
    const char* platform;  // the toolkit's platform the user chose (QT_QPA_PLATFORM)
};

class WithoutADisplay : public ::testing::TestWithParam<NoDisplayCase> {
protected:
    void SetUp() override {
        ensure_core_application();
        if (GetParam().display) user.set_variable("DISPLAY", GetParam().display);
        user.set_variable("QT_QPA_PLATFORM", GetParam().platform);
    }
    UserSession user{nullptr};
};

TEST_P(WithoutADisplay, TheCommandLinePrintsTheUsageAndExitsWithTwo) {
    const Finished run = user.run({"--bogus"}, std::chrono::seconds(20));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("--activate \"<Program>\" \"<Set>\""), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(user.data_folder())) << "a usage error touches no data";
}

TEST_P(WithoutADisplay, TheEditQuestionCountsAsCancelAndSaysHowToSwitchAnyway) {
    write_game_config(user);
    ASSERT_EQ(user.run({"--activate", "Game", "Fast"}).exit_code, 0);
    write_text(user.file("game.ini"), "edited\n");
    const Finished asked = user.run({"--activate", "Game", "Default"}, std::chrono::seconds(20));
    EXPECT_FALSE(asked.timed_out) << "a question waits where nobody sees it";
    EXPECT_EQ(asked.exit_code, 1);
    EXPECT_NE(asked.err.find("--skip-edits switches without asking."), std::string::npos) << asked.err;
    EXPECT_TRUE(live_file_is(user, "edited\n"));
    EXPECT_FALSE(std::filesystem::exists(user.data_folder() / "switch-journal.json")) << "a switch is left staged";
    EXPECT_EQ(user.run({"--activate", "Game", "Default", "--skip-edits"}).exit_code, 0);
    EXPECT_TRUE(live_file_is(user, "original\n"));
}

TEST_P(WithoutADisplay, AFailureGoesToStderrAndTheRunEnds) {
    write_game_config(user);
    const Finished run = user.run({"--activate", "Game", "Slow"}, std::chrono::seconds(20));
    EXPECT_FALSE(run.timed_out) << "a box waits where nobody sees it";
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("Config set \u201cSlow\u201d not found in \u201cGame\u201d."), std::string::npos) << run.err;
}

TEST_P(WithoutADisplay, TheTrayStartFailsWithOneAndSaysWhy) {
    const Finished run = user.run({}, std::chrono::seconds(20));
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("Quendrel cannot start in the tray: no display can be reached"), std::string::npos) << run.err;
}

// What goes to stderr in place of a box names the box's level in the user's language too.
TEST(WithoutADisplayInGerman, TheErrorNamesItsLevelInGerman) {
    ensure_core_application();
    UserSession user{nullptr};
    user.set_variable("LANGUAGE", "de");
    write_game_config(user);
    const Finished run = user.run({"--activate", "Game", "Slow"}, std::chrono::seconds(20));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("Quendrel (Fehler): Configset \u201eSlow\u201c in \u201eGame\u201c nicht gefunden."),
              std::string::npos)
        << run.err;
}

// The question answered for the user says so in the user's language, and how to switch all the same.
TEST(WithoutADisplayInGerman, TheEditQuestionCountsAsCancelAndSaysHowToSwitchAnyway) {
    ensure_core_application();
    UserSession user{nullptr};
    user.set_variable("LANGUAGE", "de");
    write_game_config(user);
    ASSERT_EQ(user.run({"--activate", "Game", "Fast"}).exit_code, 0);
    write_text(user.file("game.ini"), "edited\n");
    const Finished asked = user.run({"--activate", "Game", "Default"}, std::chrono::seconds(20));
    EXPECT_EQ(asked.exit_code, 1);
    EXPECT_NE(asked.err.find("Quendrel (Fehler): Abgebrochen. Ohne Anzeige kann nicht nach den ge\u00e4nderten Dateien "
                             "gefragt werden; --skip-edits wechselt ohne Nachfrage."),
              std::string::npos)
        << asked.err;
    EXPECT_TRUE(live_file_is(user, "edited\n"));
}

INSTANTIATE_TEST_SUITE_P(Table, WithoutADisplay,
                         // A display number no server uses: the variable is set, the server is gone. A
                         // platform that draws nowhere visible is no display either: nobody could answer.
                         // Nor is any platform but xcb and wayland: some draw into a frame buffer or for a
                         // VNC client nobody watches, some abort without their device; Qt takes the first
                         // of a list that starts.
                         ::testing::Values(NoDisplayCase{"unset", nullptr, "xcb"}, NoDisplayCase{"stale", ":4711", "xcb"},
                                           NoDisplayCase{"offscreen", nullptr, "offscreen"},
                                           NoDisplayCase{"minimal", nullptr, "minimal"},
                                           NoDisplayCase{"linuxfb", nullptr, "linuxfb"},
                                           NoDisplayCase{"eglfs", nullptr, "eglfs"},
                                           NoDisplayCase{"minimalegl", nullptr, "minimalegl"},
                                           NoDisplayCase{"vnc", nullptr, "vnc"},
                                           NoDisplayCase{"vnc_after_a_stale_display", ":4711", "xcb;vnc:size=800x600"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quendrel::testing
