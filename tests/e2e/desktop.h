#pragma once
// A desktop for end-to-end tests: an X server of its own (Xvfb on a free display), a tray host
// (trayer) and a user with his own home, XDG folders and runtime folder. The program runs as the
// user would start it, and is driven through the tray, the keyboard and the command line.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace quendrel::testing {

// Polls `condition` until it holds or the time is up; answers whether it held. The limit only ends the
// wait for a program that is stuck: the sanitizer build on a busy machine takes well over 20 seconds
// to bring up its display library and show a first box.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(60));

// Whether the removal after the last switch of the data folder is over: the switch holds the folder's
// switch lock until then, and its target folders' lock files are gone.
bool switch_cleared(const std::filesystem::path& data_folder);

struct Finished {
    int exit_code = -1;
    bool timed_out = false;
    std::string out;
    std::string err;
};

class Desktop {
public:
    // Starts the X server with a screen of that size and, unless asked to wait for start_tray_host(),
    // the tray host; check ready() before use.
    explicit Desktop(bool with_tray_host = true, const QString& screen = "1280x800");
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool ready() const { return ready_; }
    // Starts the tray host with its panel, as a session's panel does; true once the panel shows.
    bool start_tray_host();
    // Starts a window manager (openbox), which frames windows with a title bar and places them; true
    // once it manages the screen.
    bool start_window_manager();
    const QString& display() const { return display_; }
    // The output of an X tool (xdotool, xwininfo) run against this display.
    Finished x_tool(const QString& program, const QStringList& arguments) const;
    // Waits for a box of the program to show, gives the topmost one the keyboard and presses `key`
    // (xdotool's names: Return, Escape, ...) as a user would. False when no box showed.
    bool answer_box(const QString& key) const;
    // Whether the program's icon sits in the tray now.
    bool shows_tray_icon() const { return tray_icon().has_value(); }
    // Opens the tray icon's menu with a right click; true once it shows.
    bool open_tray_menu() const;
    // Opens the tray icon's menu and chooses an item with the keys (xdotool's names). The menu opens
    // with nothing selected: Up goes to the last item ("Quit"), Down to the first one enabled ("Open
    // settings"); disabled items and separators are passed over. The menu is a popup, which the
    // toolkit does not show to the accessibility bus, so the keyboard is the way to it.
    bool choose_in_tray_menu(const QStringList& keys) const;
    // Closes the open tray menu with Escape, choosing nothing; true once it is gone.
    bool dismiss_tray_menu() const;
    // Rests the pointer on the tray icon's centre, away from the corners where the clicks go, so that
    // the program sees it move there.
    bool hover_tray_icon() const;
    // Whether a tooltip of the program shows.
    bool tooltip_shown() const;
    bool double_click_tray_icon() const;
    // Asks the window (its X id) to close as its close button in a window manager's frame would.
    bool close_window(const QString& window) const;

private:
    bool start(bool with_tray_host);  // the X server and, if asked, the tray host with its panel, once
    std::optional<QString> tray_icon() const;
    std::optional<QSize> window_size(const QString& window) const;
    // Moves the pointer onto the icon and clicks there (xdotool's click arguments).
    bool click_tray_icon(const QString& icon, const QStringList& click) const;
    int visible_program_windows() const;

    QProcess server_;
    QProcess tray_host_;
    QProcess window_manager_;
    QString screen_;
    QString display_;
    bool ready_ = false;
    mutable bool next_click_far_ = false;  // whether the next click on the icon goes to its far corner
};

// One user's world: home, XDG folders, runtime folder and the data folder inside them.
class UserSession {
public:
    explicit UserSession(const Desktop* desktop);

    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path data_folder() const { return home() / ".config" / "Quendrel"; }
    std::filesystem::path tray_dump() const { return root_ / "tray.txt"; }
    std::filesystem::path runtime_folder() const { return root_ / "runtime"; }
    std::filesystem::path file(const std::string& name) const { return root_ / "files" / name; }
    QProcessEnvironment environment() const;
    // Extra variables for every program this session starts.
    void set_variable(const QString& name, const QString& value) { extra_.insert(name, value); }
    // The program this session starts, when not the one installed into the build folder.
    void set_program(const std::filesystem::path& program) { program_ = QString::fromStdString(program.native()); }

    // Runs the program users run to its end with the arguments.
    Finished run(const QStringList& arguments, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    // Starts the program users run; the test waits for it with finish().
    std::unique_ptr<QProcess> start(const QStringList& arguments) const;
    // Starts the tray instance (which writes its tray to tray_dump()); it runs until the session ends.
    QProcess& start_tray_instance();
    // Whether the tray dump holds the text.
    bool tray_shows(const std::string& text) const;

    ~UserSession();

private:
    TempFolder temp_;
    std::filesystem::path root_;
    const Desktop* desktop_;
    std::vector<std::unique_ptr<QProcess>> instances_;
    QProcessEnvironment extra_;
    QString program_;
};

// The program users run, in its test build (src/desktop/test_hooks.h), installed into the build folder.
QString program_path();

// Waits for the process to end (killing it after `limit`) and collects its output.
Finished finish(QProcess& process, std::chrono::milliseconds limit = std::chrono::seconds(30));

// A QCoreApplication for QProcess, created once.
void ensure_core_application();

}  // namespace quendrel::testing
