#include "platform/autostart.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include "child_process.h"
#include "base/ui_language.h"
#include "platform/executable.h"
#include "platform/fake/faulty_file_ops.h"
#include "support/real_files.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;

class AutostartTest : public ::testing::Test {
protected:
    // The probe, started as the program is, takes the user's folders from its environment.
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }


    std::filesystem::path entry() const { return config / "autostart" / "Quendrel.desktop"; }

    Status<std::string> set_autostart(UiLanguage language, bool enable) {
        return quendrel::set_autostart(testing::real_files(), user, language, enable);
    }
    bool autostart_enabled() { return quendrel::autostart_enabled(testing::real_files(), user); }

    TempFolder config;
    // The user's folders as the entry point passes them, the process's environment aside.
    const UserFolders user{{{"XDG_CONFIG_HOME", config.path().string()}, {"HOME", "/nonexistent"}}, ""};
};

TEST_F(AutostartTest, EnableAndDisableRoundTrip) {
    EXPECT_FALSE(autostart_enabled());
    ASSERT_TRUE(set_autostart(UiLanguage::English, true));
    EXPECT_TRUE(autostart_enabled());
    EXPECT_NE(read_text(entry()).find("\nExec=" + *quoted_exe_path() + "\n"), std::string::npos) << read_text(entry());
    ASSERT_TRUE(set_autostart(UiLanguage::English, true));  // again: still one valid entry
    EXPECT_TRUE(autostart_enabled());
    ASSERT_TRUE(set_autostart(UiLanguage::English, false));
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_FALSE(autostart_enabled());
    EXPECT_TRUE(set_autostart(UiLanguage::English, false));  // disabling a missing entry succeeds
}

// Entries as users, desktops and other tools leave them, read back as a session manager reads them.
TEST_F(AutostartTest, EntriesReadBackAsTheDesktopEntryRulesSay) {
    std::string path = executable_path()->string();
    std::string upper = path;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string exec = "Exec=\"" + path + "\"";
    struct Case {
        std::string lines;
        bool enabled;
    };
    const Case cases[] = {
        {exec, true},
        {"Exec=" + path, false},                        // no quotes
        {"Exec=\"" + upper + "\"", false},              // differs in case: another file here
        {"Exec=\"/elsewhere/quendrel\"", false},        // another copy
        {"Exec = \"" + path + "\"", true},              // blanks around "=" are no part of key or value
        {"Exec\t=\t\"" + path + "\"", true},
        {"   " + exec, true},                           // nor are those that begin the line
        {"# " + exec, false},                           // a comment
        {"Exec[de]=\"" + path + "\"", false},           // a translation is another key
        {"Exec=\"/elsewhere/quendrel\"\n" + exec, true},  // the last line of a key counts
        {exec + "\nExec=\"/elsewhere/quendrel\"", false},
        {exec + "\nHidden=true", false},                // removed from autostart by the desktop
        {exec + "\nHidden = true", false},
        {exec + "\nHidden=1", false},
        {exec + "\nHidden = false", true},
        {exec + "\nX-GNOME-Autostart-enabled=false", false},  // switched off in GNOME
        {exec + "\nX-GNOME-Autostart-enabled = false", false},
        {exec + "\nX-GNOME-Autostart-enabled=0", false},
        {exec + "\nX-GNOME-Autostart-enabled=no", false},  // not a boolean: GNOME reads it as off
        {exec + "\nX-GNOME-Autostart-enabled = true ", true},
        {exec + "\n[Desktop Action x]\nHidden=true", true},   // another group's key
        {exec + "\n[Desktop Action x]\n[Desktop Entry]\nHidden=true", false},  // the group named again
        {"Exec=\"" + path + "\\q\"", false},           // an escape the format does not have
    };
    for (const Case& c : cases) {
        write_text(entry(), "[Desktop Entry]\nType=Application\n" + c.lines + "\n");
        EXPECT_EQ(autostart_enabled(), c.enabled) << c.lines;
    }
}

TEST_F(AutostartTest, FailuresNameTheSystemErrorNumberInTheCurrentLanguage) {
    write_text(config / "autostart", "a file where the folder belongs");
    const std::string code = std::to_string(ENOTDIR);
    for (bool english : {true, false}) {
        const UiLanguage language = english ? UiLanguage::English : UiLanguage::German;
        std::string expected = english ? "Could not change autostart setting (error " + code + ")."
                                       : "Autostart konnte nicht geändert werden (Fehler " + code + ").";
        Status<std::string> enabled = set_autostart(language, true);
        ASSERT_FALSE(enabled.ok());
        EXPECT_EQ(enabled.error(), expected);
        Status<std::string> disabled = set_autostart(language, false);
        ASSERT_FALSE(disabled.ok());
        EXPECT_EQ(disabled.error(), expected);
    }
}

TEST_F(AutostartTest, TheFolderIsMadeThroughTheGivenFileOperations) {
    testing::FaultyFileOps files(testing::real_files());
    files.fail_matching(testing::FileOp::MakeFolder, config / "autostart", EACCES);
    Status<std::string> enabled = quendrel::set_autostart(files, user, UiLanguage::English, true);
    ASSERT_FALSE(enabled.ok());
    EXPECT_EQ(enabled.error(), "Could not change autostart setting (error " + std::to_string(EACCES) + ").");
    EXPECT_FALSE(std::filesystem::exists(config / "autostart"));
}

TEST_F(AutostartTest, TheLegacyEntryIsReplacedByTheCurrentOne) {
    write_text(config / "autostart" / "Brisvane.desktop", "[Desktop Entry]\nExec=\"/old/brisvane\"\n");
    migrate_legacy_autostart(testing::real_files(), user);
    EXPECT_TRUE(autostart_enabled());
    EXPECT_FALSE(std::filesystem::exists(config / "autostart" / "Brisvane.desktop"));
}

// The choice the user made for the earlier name holds after the upgrade, read as a session manager
// reads the old entry; the entry the desktop then finds says the same.
TEST_F(AutostartTest, TheLegacyEntrysChoiceComesAlong) {
    const std::string exec = "Exec=\"/old/brisvane\"";
    struct Case {
        std::string lines;
        bool enabled;
    };
    const Case cases[] = {
        {exec, true},
        {exec + "\nHidden=true", false},
        {exec + "\nHidden = 1", false},
        {exec + "\nHidden=false", true},
        {exec + "\nX-GNOME-Autostart-enabled=false", false},
        {exec + "\nX-GNOME-Autostart-enabled = 0", false},
        {exec + "\nX-GNOME-Autostart-enabled=true", true},
        {exec + "\nHidden=true\nX-GNOME-Autostart-enabled=false", false},
        {exec + "\n# Hidden=true", true},
        {exec + "\n[Desktop Action x]\nHidden=true", true},  // another group's key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::filesystem::remove_all(config / "autostart");
        write_text(config / "autostart" / "Brisvane.desktop", "[Desktop Entry]\nType=Application\n" + c.lines + "\n");
        migrate_legacy_autostart(testing::real_files(), user);
        EXPECT_FALSE(std::filesystem::exists(config / "autostart" / "Brisvane.desktop"));
        ASSERT_TRUE(std::filesystem::exists(entry()));
        EXPECT_EQ(autostart_enabled(), c.enabled) << read_text(entry());
        // Switched on again from the program, it is on.
        ASSERT_TRUE(set_autostart(UiLanguage::English, true));
        EXPECT_TRUE(autostart_enabled());
    }
}

// What cannot be read cannot say it was switched off: it is neither turned on nor removed.
TEST_F(AutostartTest, ALegacyEntryThatCannotBeReadStays) {
    write_text(config / "autostart" / "Brisvane.desktop", "[Desktop Entry]\nExec=\"/old/brisvane\"\nHidden=true\n");
    for (const testing::FileOp step : {testing::FileOp::OpenFile, testing::FileOp::ReadBlocks}) {
        testing::FaultyFileOps files(testing::real_files());
        files.fail_matching(step, config / "autostart" / "Brisvane.desktop", EACCES);
        migrate_legacy_autostart(files, user);
        EXPECT_TRUE(std::filesystem::exists(config / "autostart" / "Brisvane.desktop"));
        EXPECT_FALSE(std::filesystem::exists(entry()));
    }
}

TEST_F(AutostartTest, TheLegacyEntryStaysWhenTheNewOneCannotBeWritten) {
    write_text(config / "autostart" / "Brisvane.desktop", "legacy");
    std::filesystem::create_directory(entry());  // the new entry cannot be renamed over a folder
    migrate_legacy_autostart(testing::real_files(), user);
    EXPECT_EQ(read_text(config / "autostart" / "Brisvane.desktop"), "legacy");
}

// The autostart folder is swapped for a link to another folder right after it was opened, as another
// process could: what is written and removed stays in the folder that was opened.
TEST_F(AutostartTest, AFolderSwappedForALinkAfterItWasOpenedLeadsNothingElsewhere) {
    const std::filesystem::path opened = config / "autostart.opened";
    const std::filesystem::path elsewhere = config / "elsewhere";
    const std::string foreign = "[Desktop Entry]\nExec=\"/not/ours\"\n";
    struct Case {
        const char* what;
        std::function<void(FileOps&)> change;
        std::function<void()> before;
        std::function<void()> check;
        std::size_t opening = 1;  // the call that opens the folder: enabling makes it first where missing
    };
    const Case cases[] = {
        {"disable",
         [&](FileOps& files) { ASSERT_TRUE(quendrel::set_autostart(files, user, UiLanguage::English, false)); },
         [&] { write_text(entry(), "ours"); },
         [&] { EXPECT_FALSE(std::filesystem::exists(opened / "Quendrel.desktop")); }},
        {"enable",
         [&](FileOps& files) { ASSERT_TRUE(quendrel::set_autostart(files, user, UiLanguage::English, true)); },
         [&] { std::filesystem::create_directories(entry().parent_path()); },
         [&] {
             EXPECT_NE(read_text(opened / "Quendrel.desktop").find("Exec=" + *quoted_exe_path()), std::string::npos);
             EXPECT_EQ(std::distance(std::filesystem::directory_iterator(opened), {}), 1);  // no temporary left
         },
         2},
        {"legacy entry", [&](FileOps& files) { migrate_legacy_autostart(files, user); },
         [&] { write_text(config / "autostart" / "Brisvane.desktop", "legacy"); },
         [&] {
             EXPECT_FALSE(std::filesystem::exists(opened / "Brisvane.desktop"));
             EXPECT_NE(read_text(opened / "Quendrel.desktop").find("Exec=" + *quoted_exe_path()), std::string::npos);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& left : {config / "autostart", opened, elsewhere}) std::filesystem::remove_all(left);
        c.before();
        write_text(elsewhere / "Quendrel.desktop", foreign);
        write_text(elsewhere / "Brisvane.desktop", foreign);
        testing::FaultyFileOps files(testing::real_files());
        files.before_call(c.opening + 1, [&] {  // right after the folder was opened
            std::filesystem::rename(config / "autostart", opened);
            std::filesystem::create_directory_symlink(elsewhere, config / "autostart");
        });
        c.change(files);
        ASSERT_TRUE(std::filesystem::is_symlink(config / "autostart"));
        EXPECT_EQ(files.calls().at(c.opening - 1).op, testing::FileOp::OpenFolder);
        c.check();
        EXPECT_EQ(read_text(elsewhere / "Quendrel.desktop"), foreign);
        EXPECT_EQ(read_text(elsewhere / "Brisvane.desktop"), foreign);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere), {}), 2);
    }
}

// A package upgrade replaces the program file while the program runs. The running program then names
// the program installed at its path, not the kernel's name for the replaced file.
TEST_F(AutostartTest, AProgramReplacedWhileItRunsNamesThePathItWasInstalledAt) {
    TempFolder programs;
    const std::filesystem::path installed = programs / "quendrel";
    std::filesystem::copy_file(PLATFORM_PROBE, installed);
    std::filesystem::permissions(installed, std::filesystem::perms::owner_all);
    testing::ChildProcess enable({installed.string(), "later", "autostart", "on"});
    testing::ChildProcess query({installed.string(), "later", "autostart", "query"});
    ASSERT_EQ(enable.read_line(), "waiting");
    ASSERT_EQ(query.read_line(), "waiting");
    // As a package manager does: the new file is written beside the old one and renamed over it.
    std::filesystem::copy_file(PLATFORM_PROBE, programs / "quendrel.new");
    std::filesystem::rename(programs / "quendrel.new", installed);

    enable.close_input();
    EXPECT_EQ(enable.read_line(), "ok");
    EXPECT_EQ(read_text(entry()), "[Desktop Entry]\nType=Application\nName=Quendrel\nExec=\"" + installed.string() + "\"\n");
    // The entry as the upgraded program writes it counts as on for the program still running.
    ASSERT_EQ(testing::run_process({installed.string(), "autostart", "on"}), 0);
    query.close_input();
    EXPECT_EQ(query.read_line(), "on");

    // Removed with nothing in its place: the path is unknown, rather than a name that leads nowhere.
    testing::ChildProcess orphan({installed.string(), "later", "autostart", "on"});
    ASSERT_EQ(orphan.read_line(), "waiting");
    std::filesystem::remove(installed);
    orphan.close_input();
    EXPECT_EQ(orphan.read_line(), "Executable path unknown.");
}

// The entry must start the program through a real desktop-entry launcher, whatever its path holds.
TEST_F(AutostartTest, ALauncherStartsTheProgramFromAnAwkwardPath) {
    if (std::system("command -v gio >/dev/null") != 0) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    TempFolder programs;
    // Every character the Exec key quotes or escapes but %, and those a desktop-entry string escapes.
    std::filesystem::path odd = programs / "it's \"odd\" $HOME `x` \\ \t tab\nline\r folder" / "probe";
    std::filesystem::create_directories(odd.parent_path());
    std::filesystem::copy_file(PLATFORM_PROBE, odd);
    std::filesystem::permissions(odd, std::filesystem::perms::owner_all);
    ASSERT_EQ(testing::run_process({odd.string(), "autostart", "on"}), 0);
    testing::ChildProcess query({odd.string(), "autostart", "query"});
    EXPECT_EQ(query.read_line(), "on");
    std::filesystem::path mark = programs / "started";
    testing::ChildProcess launcher({"gio", "launch", entry().string()}, {"QUENDREL_PROBE_MARK=" + mark.string()});
    launcher.close_input();
    EXPECT_EQ(launcher.wait(), 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(mark) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(mark)) << read_text(entry());
}

// A literal % of an Exec value is doubled. (GLib's launcher then looks for the program under the name
// with %% and finds none; an entry written with one % would be read as a field code instead.)
TEST_F(AutostartTest, APercentSignInThePathIsDoubled) {
    TempFolder programs;
    const std::filesystem::path program = programs / "100% sure" / "probe";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(PLATFORM_PROBE, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ASSERT_EQ(testing::run_process({program.string(), "autostart", "on"}), 0);
    EXPECT_NE(read_text(entry()).find("/100%% sure/probe\"\n"), std::string::npos) << read_text(entry());
    testing::ChildProcess query({program.string(), "autostart", "query"});
    EXPECT_EQ(query.read_line(), "on");
}

// A control character that no desktop entry can hold, or a name that is not UTF-8: the entry is not
// written, and the user is told why.
TEST_F(AutostartTest, APathNoEntryCanHoldIsRefusedWithItsReason) {
    TempFolder programs;
    for (const std::string& name : {std::string("bell\a"), std::string("latin1\xe9")}) {
        SCOPED_TRACE(name);
        const std::filesystem::path program = programs / name / "probe";
        std::filesystem::create_directories(program.parent_path());
        std::filesystem::copy_file(PLATFORM_PROBE, program);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        testing::ChildProcess enable({program.string(), "autostart", "on"});
        EXPECT_EQ(enable.read_line(),
                  "The executable path holds control characters or is not valid UTF-8; an autostart entry cannot hold it.");
        EXPECT_FALSE(std::filesystem::exists(entry()));
        testing::ChildProcess query({program.string(), "autostart", "query"});
        EXPECT_EQ(query.read_line(), "off");
    }
}

}  // namespace
}  // namespace quendrel
