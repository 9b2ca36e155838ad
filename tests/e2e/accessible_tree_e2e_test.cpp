// The settings window as a screen reader meets it: its accessibility tree read over AT-SPI, page by
// page and dialog by dialog, against the roles, labels and states the window promises, in both
// languages. Each element is "role|name|states", the states among selected, checked, disabled and
// modal that hold.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "desktop.h"
#include "window_driver.h"

namespace quendrel::testing {
namespace {

// A text as a JSON string holds it.
std::string json_escaped(std::string text) {
    for (std::size_t at = text.find_first_of("\"\\"); at != std::string::npos; at = text.find_first_of("\"\\", at + 2))
        text.insert(at, "\\");
    return text;
}

// "Game" (or another name) with the live file game.ini and the original missing.ini, which is gone;
// its sets Default and Fast (which replaces game.ini and has a hotkey).
void write_game(const UserSession& user, const char* language, const std::string& name) {
    write_text(user.file("game.ini"), "original\n");
    write_text(user.file("fast.ini"), "fast\n");
    write_text(user.data_folder() / "config.json", R"({
  "version": 2,
  "next_id": 5,
  "language": ")" + std::string(language) + R"(",
  "programs": [
    {
      "id": 1,
      "name": ")" + json_escaped(name) + R"(",
      "targets": [
        { "id": 2, "path": ")" + user.file("game.ini").string() + R"(", "kind": "file" },
        { "id": 5, "path": ")" + user.file("missing.ini").string() + R"(", "kind": "file" }
      ],
      "sets": [
        { "id": 3, "name": "Default", "files": [] },
        { "id": 4, "name": "Fast", "hotkey": "Strg+Alt+1",
          "files": [ { "target": 2, "path": ")" + user.file("fast.ini").string() + R"(" } ] }
      ]
    }
  ]
})");
}

// The elements of a tree as lines without their depth; the depth-2 elements (the window's own
// children) apart.
struct Tree {
    QStringList elements;
    QStringList window_children;
};

Tree tree_of(const QStringList& lines) {
    Tree tree;
    for (const QString& line : lines) {
        const QString element = line.section(' ', 1);
        tree.elements.append(element);
        if (line.startsWith("2 ")) tree.window_children.append(element);
    }
    return tree;
}

struct View {
    const char* name;
    const char* language;
    // Brings the window there, from the program page on its Config sets tab.
    std::function<bool(const WindowDriver&)> open;
    // An element that shows once the view is there.
    QString shown;
    std::function<QStringList(const UserSession&)> present;
    QStringList absent;
    QString dialog;  // the only child of the window while it is open; empty for a page
};

void PrintTo(const View& view, std::ostream* os) { *os << view.name; }

// A desktop with an accessibility bus, on which the program runs once `start` has written its data.
class OnDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ready()) << "Xvfb and trayer did not start";
        ASSERT_TRUE(driver.ready()) << "no session bus";
    }

    // Game in that language with Fast active, in the tray, with its window shown when asked.
    void start(const char* language, bool window, const std::string& name = "Game") {
        write_game(user, language, name);
        const Finished activated = user.run({"--activate", QString::fromStdString(name), "Fast"});
        ASSERT_EQ(activated.exit_code, 0) << activated.err;
        driver.start_program();
        ASSERT_TRUE(wait_until([&] { return user.tray_shows(": Fast"); })) << read_text(user.tray_dump());
        if (!window) return;
        EXPECT_EQ(user.run({}).exit_code, 0);  // a second start shows the window
        ASSERT_TRUE(driver.wait_for_window("Quendrel"));
    }

    Desktop desktop;
    UserSession user{&desktop};
    WindowDriver driver{desktop, user};
};

class AccessibleTree : public OnDesktop, public ::testing::WithParamInterface<View> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OnDesktop::SetUp());
        start(GetParam().language, true);
    }
};

TEST_P(AccessibleTree, HoldsWhatThePageOrDialogPromisesAndNothingElse) {
    const View& view = GetParam();
    ASSERT_TRUE(view.open(driver)) << view.name;
    Tree tree;
    ASSERT_TRUE(wait_until([&] {
        const auto lines = driver.accessible_tree();
        if (lines) tree = tree_of(*lines);
        return tree.elements.contains(view.shown);
    })) << tree.elements.join('\n').toStdString();
    for (const QString& element : view.present(user)) {
        EXPECT_TRUE(tree.elements.contains(element)) << element.toStdString();
    }
    for (const QString& element : view.absent) {
        EXPECT_FALSE(tree.elements.contains(element)) << element.toStdString();
    }
    if (!view.dialog.isEmpty()) {
        EXPECT_EQ(tree.window_children, QStringList{view.dialog});
    }
}

bool stay(const WindowDriver&) { return true; }

QString folder_of(const UserSession& user) { return QString::fromStdString(user.file("game.ini").parent_path().string()); }

// The sidebar and the status bar, as every page shows them.
QStringList frame(const char* language) {
    if (QString(language) == "de") {
        return {"label|Programme|", "push button|Neues Programm anlegen|", "list||", "check box|Beim Anmelden starten|",
                "push button|Auto|", "push button|DE|selected", "push button|EN|", "push button|Hilfe|",
                "push button|Über|", "label|Tray und Hotkeys verfügbar|"};
    }
    return {"label|Programs|", "push button|Add new program|", "list||", "check box|Start at login|",
            "push button|Auto|selected", "push button|DE|", "push button|EN|", "push button|Help|", "label|Help|",
            "push button|About|", "label|About|", "label|Ready|", "label|Tray and hotkeys available|"};
}

QStringList config_sets_page(const UserSession& user) {
    const QString folder = folder_of(user);
    return frame("en") + QStringList{
        "push button|Game|selected", "label|Game|", "label|Fast|", "label|Active: Fast|",
        "push button|Rename or delete program|", "page tab|Config sets|selected", "label|Config sets|",
        "label|2|", "page tab|Original files|", "push button|New|", "label|New|",
        "push button|Default|", "push button|Fast|selected", "label|Ctrl+Alt+1|", "label|Active|",
        "push button|Edit|", "label|Edit|", "push button|Duplicate or delete set|", "label|Hotkey|",
        "label|Ctrl|", "label|+|", "label|Alt|", "label|1|", "push button|Change|", "push button|Remove hotkey|",
        "label|File mapping|", "label|1 of 2 entries replaced|",
        "label|game.ini|", "push button|Open original file (" + folder + "/game.ini)|",
        "push button|Show original in file manager|", "label|fast.ini|", "label|Set version|",
        "push button|Open set version (" + folder + "/fast.ini)|", "push button|Show set version in file manager|",
        "label|missing.ini|", "label|Missing|",
        "push button|Open original file (" + folder + "/missing.ini)|disabled",
        "push button|Show original in file manager|disabled", "label|Original file stays unchanged|",
        "label|This set is active. \u201cReapply\u201d copies modified set files onto the originals again.|",
        "push button|Reapply|"};
}

QStringList german_config_sets_page(const UserSession& user) {
    const QString folder = folder_of(user);
    return frame("de") + QStringList{
        "push button|Game|selected", "label|Aktiv: Fast|", "push button|Programm umbenennen oder löschen|",
        "page tab|Configsets|selected", "page tab|Originaldateien|", "push button|Neu|",
        "push button|Fast|selected", "label|Strg+Alt+1|", "label|Aktiv|", "push button|Bearbeiten|",
        "push button|Set duplizieren oder löschen|", "label|Strg|", "push button|Ändern|",
        "push button|Hotkey entfernen|", "label|Dateizuordnung|", "label|1 von 2 Einträgen werden ersetzt|",
        "push button|Originaldatei öffnen (" + folder + "/missing.ini)|disabled",
        "push button|Original im Dateimanager anzeigen|disabled", "label|Fehlt|", "label|Set-Version|",
        "push button|Set-Version im Dateimanager anzeigen|", "label|Originaldatei bleibt unverändert|",
        "push button|Erneut anwenden|"};
}

QStringList original_files_page(const UserSession& user) {
    return frame("en") + QStringList{
        "page tab|Config sets|", "page tab|Original files|selected", "label|Original files and folders|",
        "label|The files and folders \u201cGame\u201d actually reads.|", "push button|Add file|",
        "push button|Add folder|",
        "label|\u201cFast\u201d is currently active \u2013 marked files contain the copied set version (originals are "
        "backed up in .quendrel).|",
        "label|game.ini|", "label|\u2190 Fast|", "label|" + folder_of(user) + "|", "push button|Open|",
        "push button|Show in file manager|", "push button|Remove from program (file stays on disk)|",
        "label|missing.ini|", "label|Missing|", "push button|Open|disabled", "push button|Show in file manager|disabled"};
}

QStringList set_dialog(const UserSession&) {
    return {"dialog|Edit config set|modal", "label|Edit config set|", "push button|Close (Esc)|", "label|Name|",
            "text|Name|", "label|File mapping|", "label|Changes to the active set are applied immediately on save.|",
            "list||", "label|game.ini|", "label|\u2192 fast.ini|", "push button|Open assigned version|",
            "push button|Choose \u2026|", "push button|Copy|", "push button|Original|",
            "label|\u2192 Original file is kept|", "push button|Original|disabled", "label|Esc Cancel · Enter Save|",
            "push button|Cancel|", "push button|Save|"};
}

QStringList german_set_dialog(const UserSession&) {
    return {"dialog|Configset bearbeiten|modal", "text|Name|", "label|Dateizuordnung|",
            "label|\u2192 Originaldatei wird beibehalten|", "push button|Auswählen \u2026|", "push button|Kopie|",
            "push button|Original|disabled", "push button|Zugeordnete Version öffnen|", "push button|Schließen (Esc)|",
            "push button|Abbrechen|", "push button|Speichern|"};
}

QStringList program_dialog(const UserSession&) {
    return {"dialog|Rename program|modal", "label|Rename program|", "push button|Close (Esc)|",
            "text|Program name|", "label|Esc Cancel · Enter Save|", "push button|Cancel|", "push button|Save|"};
}

QStringList about_dialog(const UserSession&) {
    return {"dialog|About Quendrel|modal", "label|About Quendrel|", "push button|Close (Esc)|", "image||",
            "label|Quendrel|", "label|Version 0.1.0 · © 2026 The Quendrel developers|", "label|Quendrel is freeware.|",
            "push button|Buy Me a Coffee|", "push button|quendrel.org|", "label|Built with Qt|",
            "push button|License|", "push button|Third-party licenses|", "push button|Close|"};
}

// What lies behind a dialog: none of it may be reachable while the dialog is open.
const QStringList behind = {"label|Programs|", "push button|Help|", "push button|Game|selected",
                            "page tab|Config sets|selected", "label|Ready|"};

INSTANTIATE_TEST_SUITE_P(
    Views, AccessibleTree,
    ::testing::Values(
        View{"config_sets_page", "auto", stay, "push button|Reapply|", config_sets_page,
             // Only the selected set's menu and the first tab are there; the recording's texts are not.
             {"page tab|Original files|selected", "push button|Cancel|", "label|Press key combination \u2026|"}, {}},
        View{"german_config_sets_page", "de", stay, "push button|Erneut anwenden|", german_config_sets_page,
             {"push button|Help|", "push button|Reapply|"}, {}},
        View{"original_files_page", "auto",
             [](const WindowDriver& d) { return d.click("page tab", "Original files"); },
             "push button|Add folder|", original_files_page,
             // The one replaced original shows what replaces it; no original shows "Original active".
             {"label|Original active|", "push button|Reapply|", "label|Hotkey|"}, {}},
        View{"set_dialog", "auto", [](const WindowDriver& d) { return d.click("push button", "Edit"); },
             "dialog|Edit config set|modal", set_dialog, behind, "dialog|Edit config set|modal"},
        View{"german_set_dialog", "de", [](const WindowDriver& d) { return d.click("push button", "Bearbeiten"); },
             "dialog|Configset bearbeiten|modal", german_set_dialog, {"push button|Hilfe|"},
             "dialog|Configset bearbeiten|modal"},
        View{"program_dialog", "auto",
             [](const WindowDriver& d) {
                 return d.click("push button", "Rename or delete program") && d.click("push button", "Rename");
             },
             "dialog|Rename program|modal", program_dialog, behind, "dialog|Rename program|modal"},
        View{"about_dialog", "auto", [](const WindowDriver& d) { return d.click("push button", "About"); },
             "dialog|About Quendrel|modal", about_dialog, behind, "dialog|About Quendrel|modal"}),
    [](const auto& info) { return std::string(info.param.name); });

using GermanEditQuestion = OnDesktop;

// The edit question in German: Qt's own buttons of the box read German too.
TEST_F(GermanEditQuestion, ItsButtonsReadJaNeinAbbrechen) {
    ASSERT_NO_FATAL_FAILURE(start("de", false));
    write_text(user.file("game.ini"), "edited\n");
    ASSERT_EQ(desktop.x_tool("xdotool", {"key", "ctrl+alt+1"}).exit_code, 0);  // Fast again: asks first
    ASSERT_TRUE(driver.wait_for("push button", "Ja"));
    EXPECT_TRUE(driver.find("push button", "Nein"));
    EXPECT_TRUE(driver.find("push button", "Abbrechen"));
    EXPECT_FALSE(driver.find("push button", "Yes"));
    ASSERT_TRUE(driver.click("push button", "Abbrechen"));
    EXPECT_TRUE(wait_until([&] { return !driver.find("push button", "Ja"); }));
    EXPECT_EQ(read_text(user.file("game.ini")), "edited\n");
}

using MarkedNameOnDesktop = OnDesktop;

// A program named with markup and a picture that is a pipe: a rich-text label would show bold and read
// the picture; a plain one shows the name as typed and reads nothing.
TEST_F(MarkedNameOnDesktop, IsShownAsTypedAndNothingItNamesIsRead) {
    const std::filesystem::path picture = user.file("picture.png");
    ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
    const std::string name = "A <b>x</b> &amp; <img src=\"file://" + picture.string() + "\"> 1";
    ASSERT_NO_FATAL_FAILURE(start("auto", true, name));
    // A window that reads the pipe hangs in it and answers nothing.
    ASSERT_TRUE(driver.wait_for("push button", "Help")) << "the window does not answer";
    EXPECT_TRUE(driver.wait_for("label", QString::fromStdString(name)));
    // A reader waiting on the pipe would let a writer in.
    const int writer = ::open(picture.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_EQ(writer, -1) << "the picture was opened";
    EXPECT_EQ(errno, ENXIO);
    if (writer >= 0) ::close(writer);
    EXPECT_TRUE(driver.find("push button", "Help")) << "the window no longer answers";
}

}  // namespace
}  // namespace quendrel::testing
