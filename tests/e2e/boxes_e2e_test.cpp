// The program's message boxes as users meet them on the desktop: a path in a box is copied as the path
// it is, with the mouse and the copy key, and heard as written; only the buttons of a box take the
// focus.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <string>

#include "desktop.h"
#include "window_driver.h"

namespace quendrel::testing {
namespace {

// A file deep in folders whose names hold "-", "_" and ".": its path is wider than any box's line.
std::filesystem::path deep_file(const UserSession& user) {
    std::filesystem::path path = user.file("my-config_folder.v0");
    for (int part = 1; path.native().size() < 300; ++part) path /= "my-config_folder.v" + std::to_string(part);
    return path / "settings.file-name.ini";
}

// "Game" reads the deep file; its sets are Default and Fast (no versions); the window in `language`.
void write_game_in(const UserSession& user, const std::string& language) {
    write_text(deep_file(user), "original\n");
    write_text(user.data_folder() / "config.json", R"({
  "version": 2,
  "next_id": 5,
  "language": ")" + language + R"(",
  "programs": [
    {
      "id": 1,
      "name": "Game",
      "targets": [ { "id": 2, "path": ")" + deep_file(user).string() + R"(", "kind": "file" } ],
      "sets": [ { "id": 3, "name": "Default", "files": [] }, { "id": 4, "name": "Fast", "files": [] } ]
    }
  ]
})");
}

struct BoxCase {
    const char* language;
    const char* originals_tab;
    const char* remove;
    const char* question;  // {} = the path
    const char* sets_menu;
    const char* delete_set;
    const char* yes;
    const char* no;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.language; }

class MessageBoxes : public ::testing::TestWithParam<BoxCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.ready()) << "Xvfb and trayer did not start";
        ASSERT_TRUE(driver.ready()) << "no session bus";
        write_game_in(user, GetParam().language);
        program = &driver.start_program();
        ASSERT_TRUE(wait_until([&] { return user.tray_shows("Game: Default"); })) << read_text(user.tray_dump());
        EXPECT_EQ(user.run({}).exit_code, 0);  // a second start shows the window
        ASSERT_TRUE(driver.wait_for_window("Quendrel"));
        ASSERT_TRUE(driver.wait_for("push button", "Default"));
    }

    // What a program pasting now gets: "clipboard" (Ctrl+V) or "selection" (the middle mouse button).
    QString pasted(const QString& from) const {
        return QString::fromStdString(desktop.x_tool(QUENDREL_READ_CLIPBOARD, {from}).out);
    }

    // The elements of the open box, as "role|name|states|actions".
    QStringList box_elements() const {
        QStringList elements;
        bool in_box = false;
        for (const QString& line : driver.accessible_tree(true).value_or(QStringList())) {
            const int depth = line.section(' ', 0, 0).toInt();
            if (depth == 1) in_box = line.section(' ', 1).startsWith("alert|");
            else if (in_box) elements.append(line.section(' ', 1));
        }
        return elements;
    }

    Desktop desktop;
    UserSession user{&desktop};
    WindowDriver driver{desktop, user};
    QProcess* program = nullptr;
};

// The question about removing the deep file names its path. Selected with the mouse it is what the
// middle button pastes, copied with Ctrl+C what Ctrl+V pastes, and read over AT-SPI the text as
// written: the path whole, without a character more.
TEST_P(MessageBoxes, APathCopiedFromABoxIsThePath) {
    const BoxCase& c = GetParam();
    const QString question = QString::fromUtf8(c.question).replace("{}", QString::fromStdString(deep_file(user)));
    ASSERT_TRUE(driver.click("page tab", c.originals_tab));
    ASSERT_TRUE(driver.click("push button", c.remove));
    const std::optional<Control> text = driver.wait_for("label", question);
    ASSERT_TRUE(text) << box_elements().join('\n').toStdString();

    // On the screen, where the mouse reaches all of it.
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(text->box)) << text->box.x() << "," << text->box.y() << " "
                                                             << text->box.width() << "x" << text->box.height();
    const QPoint from = text->box.topLeft() + QPoint(1, 1);
    const QPoint to = text->box.bottomRight() - QPoint(1, 1);
    ASSERT_EQ(desktop.x_tool("xdotool", {"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()),
                                         "mousedown", "1", "mousemove", "--sync", QString::number(to.x()),
                                         QString::number(to.y()), "mouseup", "1"})
                  .exit_code,
              0);
    EXPECT_TRUE(wait_until([&] { return pasted("selection") == question; }, std::chrono::seconds(10)))
        << pasted("selection").toStdString();
    ASSERT_TRUE(desktop.answer_box("ctrl+c"));
    EXPECT_TRUE(wait_until([&] { return pasted("clipboard") == question; }, std::chrono::seconds(10)))
        << pasted("clipboard").toStdString();

    ASSERT_TRUE(driver.click("push button", c.no));
    EXPECT_TRUE(wait_until([&] { return !driver.find("label", question); }));
    EXPECT_NE(read_text(user.data_folder() / "config.json").find(deep_file(user).string()), std::string::npos);
}

// In the question about deleting a set, only Yes and No take the focus and offer to; the texts offer
// nothing, and the row of buttons reports no focus while Yes has it.
TEST_P(MessageBoxes, OnlyTheButtonsOfABoxTakeTheFocus) {
    const BoxCase& c = GetParam();
    ASSERT_TRUE(driver.click("push button", "Fast"));
    ASSERT_TRUE(driver.click("push button", c.sets_menu));
    ASSERT_TRUE(driver.click("push button", c.delete_set));
    ASSERT_TRUE(driver.wait_for("push button", c.no));
    // No window manager runs: the box gets the keyboard as a click on it would give it.
    ASSERT_TRUE(desktop.answer_box("shift"));
    QStringList elements;
    ASSERT_TRUE(wait_until([&] {
        elements = box_elements();
        return elements.filter(QRegularExpression("^push button\\|[^|]*\\|[^|]*focused")).size() == 1;
    })) << elements.join('\n').toStdString();
    const std::string seen = elements.join('\n').toStdString();
    int texts = 0;
    for (const QString& element : elements) {
        const QString role = element.section('|', 0, 0);
        const QStringList states = element.section('|', 2, 2).split(',', Qt::SkipEmptyParts);
        const QString actions = element.section('|', 3);
        if (role == "push button") {
            EXPECT_TRUE(states.contains("focusable")) << seen;
            EXPECT_EQ(actions, "Press,SetFocus") << seen;
            continue;
        }
        if (role == "label") ++texts;
        EXPECT_FALSE(states.contains("focusable")) << seen;
        EXPECT_FALSE(states.contains("focused")) << seen;
        EXPECT_TRUE(actions.isEmpty()) << seen;
    }
    EXPECT_EQ(texts, 2) << seen;
    EXPECT_TRUE(elements.contains("push button|" + QString::fromUtf8(c.yes) + "|focusable,focused|Press,SetFocus"))
        << seen;
    ASSERT_TRUE(driver.click("push button", c.no));
    // What the window tells a screen reader beyond Qt's bridge comes through the bridge, found by the
    // names Qt 6.4 gives it; the program says on stderr when it does not find them.
    EXPECT_FALSE(QString::fromUtf8(program->readAllStandardError()).contains("AT-SPI bridge"));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, MessageBoxes,
    ::testing::Values(BoxCase{"en", "Original files", "Remove from program (file stays on disk)",
                              "Remove \u201c{}\u201d from this program?", "Duplicate or delete set", "Delete set", "Yes",
                              "No"},
                      BoxCase{"de", "Originaldateien", "Aus Programm entfernen (Datei bleibt erhalten)",
                              "\u201e{}\u201c aus dem Programm entfernen?", "Set duplizieren oder l\u00f6schen",
                              "Set l\u00f6schen", "Ja", "Nein"}),
    [](const auto& info) { return std::string(info.param.language); });

}  // namespace
}  // namespace quendrel::testing
