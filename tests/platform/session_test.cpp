// The session services: system language, desktop opening, the elevated start and the elevated side.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <QTest>

#include "child_process.h"
#include "core_application.h"
#include "fake_programs.h"
#include "base/ui_language.h"
#include "platform/desktop_open.h"
#include "platform/elevated.h"

namespace quendrel {
namespace {

using testing::Call;
using testing::ChildProcess;
using testing::FakePrograms;
using testing::TempFolder;

const std::string session_probe = PLATFORM_PROBE;

// Each case starts its own probe with all four variables given, an empty value standing for unset.
// The cases show the order of precedence: the first entry of LANGUAGE, then LC_ALL, then
// LC_MESSAGES, then LANG. Only the language code "de" counts, so "de_AT", "de" alone and
// "de_DE@euro" are German, while "dera_XX", "C.UTF-8" and an empty LANG are not.
TEST(SystemLanguage, GermanOnlyWhenTheSessionsFirstLanguageIsGerman) {
    struct Case {
        std::vector<std::string> environment;
        const char* expected;
    };
    const Case cases[] = {
        {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=de_DE.UTF-8"}, "german"},
        {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=de_AT.UTF-8"}, "german"},
        {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8"}, "other"},
        {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=fr_FR.UTF-8"}, "other"},
        {{"LANGUAGE=", "LC_ALL=de_CH.UTF-8", "LC_MESSAGES=", "LANG=en_US.UTF-8"}, "german"},
        {{"LANGUAGE=de:en", "LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8"}, "german"},
        {{"LANGUAGE=en:de", "LC_ALL=", "LC_MESSAGES=", "LANG=de_DE.UTF-8"}, "other"},
        {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=de"}, "german"},
        {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=de_DE@euro"}, "german"},
        {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=de_DE.UTF-8", "LANG=en_US.UTF-8"}, "german"},
        {{"LANGUAGE=", "LC_ALL=en_US.UTF-8", "LC_MESSAGES=de_DE.UTF-8", "LANG=de_DE.UTF-8"}, "other"},
        {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"}, "other"},
        {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=dera_XX"}, "other"},
        {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG="}, "other"},
    };
    for (const Case& c : cases) {
        ChildProcess child({session_probe, "language"}, c.environment);
        // read_line gives an optional string, so a probe that printed nothing fails the
        // comparison. The message lists all four variables to name the failing case.
        EXPECT_EQ(child.read_line(), c.expected) << c.environment[0] << " " << c.environment[1] << " "
                                                 << c.environment[2] << " " << c.environment[3];
    }
}

// Fake xdg-open programs record their arguments, which the tests read back through fakes.calls.
// The NotOpened callbacks collect a name for each thing the code reports as not opened.
class DesktopOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);  // no file manager to ask
        // With no script, the fake only records its call and succeeds.
        fakes.add("xdg-open");
    }

    // Notes what was not opened.
    NotOpened noted(const std::string& what) {
        // `what` is copied into the callback, so a temporary string such as a loop's address stays
        // valid after the call returns.
        return [this, what] { not_opened.push_back(what); };
    }
    // Every opener started so far has ended.
    static bool openers_done() { return QCoreApplication::instance()->findChildren<QProcess*>().isEmpty(); }

    std::vector<std::string> not_opened;  // outlives the application, which ends what still runs
    testing::CoreApplication app;         // the openers' ends are watched in its event loop
    FakePrograms fakes;
};

TEST_F(DesktopOpenTest, PathsAndAddressesReachTheOpenerAsOneArgumentEach) {
    TempFolder folder;
    std::filesystem::path awkward = folder / "a b; $(touch pwned) \"c\".txt";
    open_path(awkward, noted("path"));
    open_web_address("https://example.org/a b?x=1", noted("address"));
    // The count is the number of calls the test expects from the two openers started above.
    std::vector<Call> calls = fakes.calls("xdg-open", 2);
    std::sort(calls.begin(), calls.end());  // the two openers run side by side
    // The space in the web address arrives percent-encoded as %20, while the file path reaches the
    // opener character for character.
    EXPECT_EQ(calls, (std::vector<Call>{Call{awkward.string()}, Call{"https://example.org/a%20b?x=1"}}));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    // Each opener is a QProcess child of the application. Waiting up to 20000 ms until none are
    // left means every end result has reached not_opened before it is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return openers_done(); }, 20000));
    EXPECT_TRUE(not_opened.empty());
}

// xdg-open ends with 3 when no application is set up for the argument, and with 4 when the one set up
// failed (as GNOME's opener answers for both).
TEST_F(DesktopOpenTest, WhatTheOpenerDoesNotOpenIsReportedOnce) {
    // The fake exits 3 for an argument containing "none", 4 for one containing "failing", and 0
    // for anything else.
    fakes.add("xdg-open", "case \"$1\" in *none*) exit 3 ;; *failing*) exit 4 ;; esac");
    TempFolder folder;
    open_path(folder / "opened.txt", noted("opened"));
    open_path(folder / "none.txt", noted("none"));
    // With false, the file's own path goes to the opener, so its name matches the exit 4 case.
    show_in_file_manager(folder / "failing.txt", false, noted("failing"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return openers_done(); }, 20000));
    // The openers end in any order, so the names are sorted. Comparing the whole vector also shows
    // each failure was reported once and "opened" not at all.
    std::sort(not_opened.begin(), not_opened.end());
    EXPECT_EQ(not_opened, (std::vector<std::string>{"failing", "none"}));
}

TEST_F(DesktopOpenTest, AnOpenerThatCannotStartIsReported) {
    ::setenv("PATH", "/nonexistent", 1);  // FakePrograms puts the old PATH back
    open_web_address("https://example.org/", noted("address"));
    // The failure to start arrives through the callback and not at the call, so the test waits for
    // it in the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !not_opened.empty(); }, 20000));
    EXPECT_EQ(not_opened, std::vector<std::string>{"address"});
}

// The third argument selects the file manager wording. The fourth selects the wording for a
// missing file, which takes precedence over the reason in both languages.
TEST(DesktopOpenTexts, SayWhatWasNotOpenedAndWhy) {
    EXPECT_EQ(not_opened_text(UiLanguage::English, "/a/b.ini"),
              "Could not open /a/b.ini: no application of the desktop opened it.");
    EXPECT_EQ(not_opened_text(UiLanguage::English, "/a/b.ini", true),
              "Could not show /a/b.ini in the file manager: no file manager showed it.");
    EXPECT_EQ(not_opened_text(UiLanguage::English, "/a/b.ini", false, true),
              "Could not open /a/b.ini: it does not exist.");
    EXPECT_EQ(not_opened_text(UiLanguage::German, "/a/b.ini"),
              "/a/b.ini konnte nicht geöffnet werden: Kein Programm des Desktops hat es geöffnet.");
    EXPECT_EQ(not_opened_text(UiLanguage::German, "/a/b.ini", true, true),
              "/a/b.ini konnte nicht im Dateimanager angezeigt werden: Es ist nicht vorhanden.");
}

TEST_F(DesktopOpenTest, OnlyHttpsAddressesAreOpened) {
    for (const char* address : {"http://example.org", "file:///etc/passwd", "javascript:alert(1)", "https://", "-h"})
        open_web_address(address, noted(address));
    open_web_address("https://example.org/", noted("marker"));  // everything before has been handled
    // Exactly one recorded call, the marker, shows none of the five rejected addresses started the
    // opener.
    std::vector<Call> calls = fakes.calls("xdg-open", 1);
    EXPECT_EQ(calls, std::vector<Call>{Call{"https://example.org/"}});
}

// SetUp points the session bus at a missing socket. With true, the folder holding the file is
// opened; with false, the file itself.
TEST_F(DesktopOpenTest, RevealingWithoutAFileManagerServiceOpensTheFolder) {
    TempFolder folder;
    show_in_file_manager(folder / "config.ini", true, noted("revealed"));
    show_in_file_manager(folder / "config.ini", false, noted("opened"));
    std::vector<Call> calls = fakes.calls("xdg-open", 2);
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<Call>{Call{folder.path().string()}, Call{(folder / "config.ini").string()}}));
}

TEST_F(DesktopOpenTest, RevealingAsksTheFileManagerOverDBusWhenOneRuns) {
    // The private bus prints its address as its first line. No line means dbus-daemon could not
    // run, and the test is skipped.
    ChildProcess bus({"dbus-daemon", "--session", "--nofork", "--print-address"});
    std::optional<std::string> address = bus.read_line();
    if (!address) GTEST_SKIP() << "dbus-daemon cannot run here";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
    // The probe registers FileManager1 on the private bus and prints "ready" only after both
    // registrations succeed, so the reveal below cannot run ahead of it.
    ChildProcess file_manager({session_probe, "file-manager"});
    ASSERT_EQ(file_manager.read_line(), "ready");
    TempFolder folder;
    // Revealed by a process of its own: this one's connection to the session bus was made, to no bus,
    // by the first test that asked for it.
    ChildProcess revealing({session_probe, "reveal", (folder / "a b.ini").string()});
    // The probe prints the URIs of one ShowItems call on one line. Here the single file arrives as
    // a file URI with its space percent-encoded.
    EXPECT_EQ(file_manager.read_line(), "file://" + folder.path().string() + "/a%20b.ini");
    // "shown" means the not-shown callback never ran in the revealing probe.
    EXPECT_EQ(revealing.read_line(), "shown");
    open_path(folder / "marker", noted("marker"));  // the opener was not used for the reveal
    EXPECT_EQ(fakes.calls("xdg-open"), std::vector<Call>{Call{(folder / "marker").string()}});
}

class ElevatedTest : public ::testing::Test {
protected:
    FakePrograms fakes;
    // The path only reaches the fake pkexec as its first argument and is never run.
    const std::filesystem::path program = "/usr/local/bin/quendrel";
    const std::string refused_text = "Launch with administrator privileges was cancelled or failed.";
};

// pkexec exit codes 126 and 127 come back as the refusal. Any other code is returned as the
// elevated program's own exit code.
TEST_F(ElevatedTest, WaitingGivesTheElevatedExitCodeAndOutputOrTheRefusal) {
    struct Case {
        int pkexec_exit;
        std::optional<int> expected;  // nothing: refused
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {126, std::nullopt}, {127, std::nullopt}};
    for (const Case& c : cases) {
        fakes.add("pkexec", "echo 'for the starter'; echo 'for a terminal' >&2; exit " + std::to_string(c.pkexec_exit));
        Result<ElevatedExit> result = run_elevated_and_wait(UiLanguage::English, program, {"--activate-id", "3", "5"});
        if (c.expected) {
            ASSERT_TRUE(result.ok()) << c.pkexec_exit;
            EXPECT_EQ(result.value().exit_code, *c.expected);
            EXPECT_EQ(result.value().output, "for the starter\n");
        } else {
            ASSERT_FALSE(result.ok()) << c.pkexec_exit;
            EXPECT_EQ(result.error(), refused_text);
        }
    }
}

// Arguments with spaces, quotes and `$x` must arrive unchanged, with the program first, which
// shows no shell rewrites them.
TEST_F(ElevatedTest, TheProgramAndItsArgumentsGoToPkexecAsAVector) {
    fakes.add("pkexec");
    std::vector<std::string> arguments{"--activate-id", "3", "5", "--data-dir", "/home/a b/\"Quendrel\" $x", "--elevated"};
    ASSERT_TRUE(run_elevated_and_wait(UiLanguage::English, program, arguments).ok());
    Call expected{program.native()};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(fakes.calls("pkexec"), std::vector<Call>{expected});
}

// Both the waiting and the non-waiting start fail at once when pkexec is not found. The waiting
// one gives its refusal in the language passed.
TEST_F(ElevatedTest, WithoutPkexecTheStartFailsInTheLanguageGiven) {
    ::setenv("PATH", "/nonexistent", 1);  // FakePrograms puts the old PATH back
    Result<ElevatedExit> result = run_elevated_and_wait(UiLanguage::German, program, {"x"});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Start mit Administratorrechten abgebrochen oder fehlgeschlagen.");
    EXPECT_FALSE(start_elevated(UiLanguage::German, program, {"x"}, [](const Result<ElevatedExit>&) {}).ok());
}

// start_elevated reports through its callback from the event loop, so a QCoreApplication is
// needed, and qWaitFor runs the loop until the callback has fired.
TEST_F(ElevatedTest, ANonWaitingStartReportsHowTheRunEnded) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    struct Case {
        std::string script;
        std::optional<ElevatedExit> expected;  // nothing: refused
    };
    const Case cases[] = {{"echo done; exit 3", ElevatedExit{3, "done\n"}}, {"exit 126", std::nullopt}};
    for (const Case& c : cases) {
        fakes.add("pkexec", c.script);
        // Reset for each case, so a callback left over from an earlier case cannot satisfy the
        // wait.
        std::optional<Result<ElevatedExit>> finished;
        ASSERT_TRUE(start_elevated(UiLanguage::English, program, {"--elevated"},
                                   [&](const Result<ElevatedExit>& exit) { finished = exit; })
                        .ok());
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }, 20000)) << c.script;
        ASSERT_EQ(finished->ok(), c.expected.has_value()) << c.script;
        if (c.expected) {
            EXPECT_EQ(finished->value().exit_code, c.expected->exit_code);
            EXPECT_EQ(finished->value().output, c.expected->output);
        } else {
            EXPECT_EQ(finished->error(), refused_text);
        }
    }
}

// The elevated side runs as root for a user; it takes the folders its starter passed, and only those.
class ElevatedSide : public ::testing::Test {
protected:
    // Giving the temporary home to the user makes it that user's own folder, which the elevated
    // side requires before it adopts HOME.
    void SetUp() override {
        if (::getuid() != 0) GTEST_SKIP() << "needs root, as an elevated run has";
        ::chown(home.path().c_str(), user, user);
    }

    // The environment copies what pkexec leaves: the starter's uid in PKEXEC_UID, root's HOME and
    // config folder, and no runtime folder. Only the passed folders can point at the user's home.
    ChildProcess adopt(std::vector<std::string> folders) const {
        std::vector<std::string> command{session_probe, "adopt", (home / "created").string()};
        command.insert(command.end(), folders.begin(), folders.end());
        return ChildProcess(command, {"PKEXEC_UID=" + std::to_string(user), "XDG_RUNTIME_DIR=",
                                      "XDG_CONFIG_HOME=/root/.config", "HOME=/root"});
    }

    // The password database entry cannot match the temporary home, so a matching home can only
    // come from the passed HOME.
    static constexpr unsigned user = 65534;  // nobody, whose home in the password database is /nonexistent
    TempFolder home;
};

// The probe prints four lines in order: the environment's HOME, the home it uses, the data folder,
// and the runtime folder or its error.
TEST_F(ElevatedSide, UsesThePassedFoldersAndGivesItsFilesToTheFoldersOwner) {
    ChildProcess child = adopt({"HOME=" + home.path().string()});
    const std::optional<std::string> environment_home = child.read_line();
    const std::optional<std::string> used_home = child.read_line();
    const std::optional<std::string> data_folder = child.read_line();
    std::optional<std::string> runtime = child.read_line();
    EXPECT_EQ(child.wait(), 0);
    struct stat info {};
    ASSERT_EQ(::lstat((home / "created").c_str(), &info), 0);
    // Once the session is adopted for another user, files are created owned by the folder's owner
    // and not by root.
    EXPECT_EQ(info.st_uid, user);
    // The run's own environment is left as pkexec gave it; the folders come from what was passed, and
    // root's config folder in that environment counts for nothing.
    EXPECT_EQ(environment_home, "/root");
    EXPECT_EQ(used_home, home.path().string());
    // The data folder falls under the default config folder of the adopted home, not root's
    // /root/.config.
    EXPECT_EQ(data_folder, (home / ".config" / "Quendrel").string());
    // No runtime folder passed: the user's fallback in the user's home, not root's, and the user's.
    ASSERT_TRUE(runtime);
    const std::filesystem::path fallback = *runtime;
    EXPECT_EQ(fallback.parent_path(), home / ".cache");
    EXPECT_TRUE(fallback.filename().native().starts_with("quendrel-runtime-")) << *runtime;
    // Both the cache folder and the runtime folder inside it must belong to the user, not to root.
    for (const std::filesystem::path& made : {fallback.parent_path(), fallback}) {
        ASSERT_EQ(::lstat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_uid, user) << made;
    }
}

// Each set is refused before any file is written: the probe prints "refused" with the reason,
// exits 1, and leaves "created" absent.
TEST_F(ElevatedSide, RefusesFoldersThatAreNotTheUsersOwn) {
    const std::vector<std::vector<std::string>> refused{
        {},                                                          // no HOME at all
        {"HOME=/root"},                                              // root's
        {"HOME=relative/home"},                                      // not absolute
        {"HOME=" + home.path().string() + "/./"},                    // not as a starter gives it
        {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=/etc"},    // root's
        {"HOME=" + home.path().string(), "XDG_RUNTIME_DIR=" + (home / "missing").string()},
        {"HOME=" + home.path().string(), "PATH=/tmp"},               // not a session folder
    };
    for (const auto& folders : refused) {
        ChildProcess child = adopt(folders);
        const std::optional<std::string> line = child.read_line();
        EXPECT_EQ(child.wait(), 1) << (folders.empty() ? "" : folders.back());
        EXPECT_TRUE(line && line->starts_with("refused Unusable folder for the elevated run: ")) << line.value_or("");
        EXPECT_FALSE(std::filesystem::exists(home / "created"));
    }
}

// Whatever spelling its session has, the folders a starter passes are taken by the elevated side, which
// then works with the same home and data folder: a relative XDG value the starter ignores, HOME with
// "." names and a trailing "/", a runtime folder that is missing or that others share.
TEST_F(ElevatedSide, TakesTheFoldersAStarterPassesAndUsesThemAsItDoes) {
    const std::string spelled = home.path().string() + "/./";
    const std::filesystem::path shared = home / "shared";
    std::filesystem::create_directories(shared);
    ::chmod(shared.c_str(), 01777);
    // Only this folder is owned by the user with mode 0700, and it is the only runtime folder
    // expected to be passed on. The missing one and the world-writable shared one are not.
    std::filesystem::create_directories(home / "run");
    ::chown((home / "run").c_str(), user, user);
    ::chmod((home / "run").c_str(), 0700);
    // Variables not named are empty, which counts as unset.
    const struct {
        std::vector<std::string> environment;
        std::optional<std::string> runtime;  // the runtime folder passed, if any
    } sessions[] = {
        {{"HOME=" + spelled, "XDG_CONFIG_HOME=relative/config", "XDG_RUNTIME_DIR=" + (home / "missing").string()},
         std::nullopt},
        {{"HOME=" + spelled, "XDG_CONFIG_HOME=" + spelled + "cfg//", "XDG_RUNTIME_DIR=" + shared.string()},
         std::nullopt},
        {{"HOME=" + home.path().string(), "XDG_DATA_HOME=./share", "XDG_RUNTIME_DIR=" + (home / "run").string() + "/"},
         (home / "run").string()},
    };
    for (const auto& [environment, runtime] : sessions) {
        std::vector<std::string> starter_environment = environment;
        for (const std::string name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
            if (std::ranges::none_of(environment, [&](const std::string& set) { return set.starts_with(name + "="); }))
                starter_environment.push_back(name + "=");
        }
        // setpriv runs the session probe as the user, with that uid and gid and no supplementary
        // groups, as an unprivileged starter would run.
        ChildProcess starter({"setpriv", "--reuid=" + std::to_string(user), "--regid=" + std::to_string(user),
                              "--clear-groups", session_probe, "session"},
                             starter_environment);
        std::vector<std::string> passed;
        // NAME=VALUE lines are collected up to the empty line that ends them. The home and data
        // folder follow.
        for (auto line = starter.read_line(); line && !line->empty(); line = starter.read_line())
            passed.push_back(*line);
        const std::optional<std::string> starter_home = starter.read_line();
        const std::optional<std::string> starter_data = starter.read_line();
        ASSERT_EQ(starter.wait(), 0) << environment[0];
        ASSERT_TRUE(starter_home && starter_data);
        // The starter gives its home without the "/./" spelling, as the plain path.
        EXPECT_EQ(*starter_home, home.path().string());
        const auto passed_runtime = std::ranges::find_if(
            passed, [](const std::string& folder) { return folder.starts_with("XDG_RUNTIME_DIR="); });
        // substr(16) drops the 16 characters of "XDG_RUNTIME_DIR=". In the third case the trailing
        // "/" of the passed folder is gone.
        EXPECT_EQ(passed_runtime == passed.end() ? std::nullopt : std::optional(passed_runtime->substr(16)), runtime);

        // The probe creates the file as a new file, so the one left by the previous case is
        // removed first.
        std::filesystem::remove(home / "created");
        ChildProcess elevated = adopt(passed);
        (void)elevated.read_line();
        const std::optional<std::string> used_home = elevated.read_line();
        const std::optional<std::string> data_folder = elevated.read_line();
        EXPECT_EQ(elevated.wait(), 0) << used_home.value_or("") << " for " << environment[1];
        // Given exactly what the starter printed, the elevated side must use the same home and
        // data folder as the starter, whatever the session's spelling.
        EXPECT_EQ(used_home, starter_home) << environment[1];
        EXPECT_EQ(data_folder, starter_data) << environment[1];
    }
}

}  // namespace
}  // namespace quendrel
