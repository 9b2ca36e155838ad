// The settings window under a real X server, found through its accessible controls and driven with
// real pointer clicks and key presses.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>

#include "desktop.h"
#include "window_driver.h"

namespace quendrel::testing {
namespace {

class WindowOnDesktop : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    void start() {
        ASSERT_TRUE(desktop.ready()) << "Xvfb and trayer did not start";
        ASSERT_TRUE(driver.ready()) << "no session bus";
        // Without any program the window opens by itself, on the welcome panel.
        driver.start_program();
        ASSERT_TRUE(wait_until([&] { return window_id().has_value(); })) << "the settings window did not show";
    }

    std::optional<QString> window_id() const {
        const Finished found = desktop.x_tool("xdotool", {"search", "--onlyvisible", "--name", "^Quendrel$"});
        if (found.exit_code != 0) return std::nullopt;
        return QString::fromStdString(found.out).split('\n').first();
    }

    // Gives the window the keyboard focus and presses the key, as typed on the keyboard.
    bool key(const QString& name) const {
        const std::optional<QString> window = window_id();
        return window && desktop.x_tool("xdotool", {"windowfocus", "--sync", *window}).exit_code == 0 &&
               desktop.x_tool("xdotool", {"key", name}).exit_code == 0;
    }

    Desktop desktop;
    UserSession user{&desktop};
    WindowDriver driver{desktop, user};
};

TEST_F(WindowOnDesktop, CarriesTheProgramsIcon) {
    const Finished icon = desktop.x_tool("xprop", {"-id", *window_id(), "_NET_WM_ICON"});
    EXPECT_EQ(icon.exit_code, 0) << icon.err;
    // Sizes first, then the pixels of each size; the 64 px one among them.
    EXPECT_NE(icon.out.find("Icon (64 x 64)"), std::string::npos) << icon.out.substr(0, 200);
}

TEST_F(WindowOnDesktop, KeysPressedWhileAboutIsOpenStayInItAndEscapeClosesIt) {
    ASSERT_TRUE(driver.wait_for("check box", "Start at login").has_value());
    // The check box is the first control that Tab reaches; About opens with it focused.
    ASSERT_TRUE(key("Tab"));
    ASSERT_TRUE(wait_until([&] {
        const std::optional<Control> box = driver.find("check box", "Start at login");
        return box && box->focused;
    }));
    const std::optional<Control> about = driver.wait_for("push button", "About");
    ASSERT_TRUE(about.has_value());
    ASSERT_TRUE(driver.click(*about));
    ASSERT_TRUE(driver.wait_for("label", "About Quendrel").has_value());

    for (const char* pressed : {"space", "Return", "Tab", "space"}) ASSERT_TRUE(key(pressed));
    ASSERT_TRUE(key("Escape"));
    EXPECT_TRUE(wait_until([&] { return !driver.find("label", "About Quendrel").has_value(); }))
        << "About is still open";
    const std::optional<Control> after = driver.find("check box", "Start at login");
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(after->checked);
    EXPECT_FALSE(std::filesystem::exists(user.home() / ".config/autostart/Quendrel.desktop"));
}

TEST_F(WindowOnDesktop, AProgramAddedFromTheSidebarIsSavedAndSelected) {
    const std::optional<Control> add = driver.wait_for("push button", "Add new program");
    ASSERT_TRUE(add.has_value());
    ASSERT_TRUE(driver.click(*add));
    ASSERT_TRUE(driver.wait_for("label", "New program").has_value());

    // The name field has the focus as soon as the dialog shows.
    ASSERT_EQ(desktop.x_tool("xdotool", {"type", "--delay", "20", "Editor"}).exit_code, 0);
    ASSERT_TRUE(key("Return"));
    const std::filesystem::path config = user.data_folder() / "config.json";
    EXPECT_TRUE(wait_until([&] { return read_text(config).find("\"name\": \"Editor\"") != std::string::npos; }))
        << read_text(config);
    EXPECT_TRUE(wait_until([&] { return !driver.find("label", "New program").has_value(); }));
    // The program page shows the new program, which is the selected one.
    EXPECT_TRUE(driver.wait_for("label", "Editor").has_value());
}

// A language chosen in the window reaches what the running program words after it: its tray menu.
TEST_F(WindowOnDesktop, TheLanguageChosenInTheWindowReachesTheTrayMenu) {
    ASSERT_TRUE(wait_until([&] { return user.tray_shows("Quit"); })) << read_text(user.tray_dump());
    ASSERT_TRUE(driver.click("push button", "DE"));
    EXPECT_TRUE(wait_until([&] { return user.tray_shows("Beenden"); })) << read_text(user.tray_dump());
    EXPECT_FALSE(user.tray_shows("Quit")) << read_text(user.tray_dump());
    const std::filesystem::path config = user.data_folder() / "config.json";
    EXPECT_TRUE(wait_until([&] { return read_text(config).find("\"language\": \"de\"") != std::string::npos; }))
        << read_text(config);
}

// A choice saved while a command-line switch holds the switch lock (a big tree takes a while) is
// shown at once: saving config.json waits for no switch.
TEST_F(WindowOnDesktop, AChoiceSavedWhileACommandLineSwitchHoldsTheLockShowsAtOnce) {
    ASSERT_TRUE(wait_until([&] { return user.tray_shows("Quit"); })) << read_text(user.tray_dump());
    // What a command-line switch holds while it copies.
    const std::filesystem::path lock = user.data_folder() / "switch.lock";
    const int held = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    ASSERT_GE(held, 0) << lock;
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0) << "the program holds the switch lock while idle";

    ASSERT_TRUE(driver.click("push button", "DE"));
    // Far less than a switch's wait for the lock, far more than a save takes.
    EXPECT_TRUE(wait_until([&] { return user.tray_shows("Beenden"); }, std::chrono::seconds(10)))
        << read_text(user.tray_dump());
    const std::filesystem::path config = user.data_folder() / "config.json";
    EXPECT_NE(read_text(config).find("\"language\": \"de\""), std::string::npos) << read_text(config);
    ::close(held);
}

// A desktop where nothing is set up to open a web page: the desktop's own opener finds no application,
// no browser and no mailcap entry for it.
class WindowWithoutABrowser : public WindowOnDesktop {
protected:
    void SetUp() override {
        std::filesystem::create_directories(user.home() / "no-applications");
        user.set_variable("XDG_DATA_DIRS", QString::fromStdString((user.home() / "no-applications").string()));
        user.set_variable("BROWSER", "no-such-browser");
        start();
    }
};

TEST_F(WindowWithoutABrowser, HelpThatNothingOpensIsReportedInABox) {
    ASSERT_TRUE(driver.click("push button", "Help"));
    const QString help = QString::fromStdString((user.data_folder() / "Help.html").string());
    ASSERT_TRUE(driver.wait_for("label", "Could not open " + help + ": no application of the desktop opened it."));
    ASSERT_TRUE(driver.click("push button", "OK"));
    EXPECT_TRUE(wait_until([&] { return !driver.find("push button", "OK"); }));
    EXPECT_EQ(read_text(user.data_folder() / "Help.html").substr(0, 15), "<!DOCTYPE html>");
}

}  // namespace
}  // namespace quendrel::testing
