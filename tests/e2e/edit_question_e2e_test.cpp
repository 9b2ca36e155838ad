// The question about edited files as the command line shows it on the desktop: however many files were
// edited, the box fits on the screen with its buttons, and answering it works, whichever way the edit
// was saved.

#include <gtest/gtest.h>

#include <string>

#include "desktop.h"

namespace quendrel::testing {
namespace {

constexpr int edited_files = 100;

// "Game" with `count` live files, and its set Fast that gives each of them another version.
void write_game_of_files(const UserSession& user, int count) {
    std::string targets;
    std::string versions;
    for (int i = 0; i < count; ++i) {
        const std::string name = "setting" + std::to_string(i) + ".ini";
        write_text(user.file("live") / name, "original\n");
        write_text(user.file("fast") / name, "fast\n");
        const std::string id = std::to_string(i + 2);
        const std::string separator = i == 0 ? "" : ",\n        ";
        targets += separator + R"({ "id": )" + id + R"(, "path": ")" + (user.file("live") / name).string() +
                   R"(", "kind": "file" })";
        versions +=
            separator + R"({ "target": )" + id + R"(, "path": ")" + (user.file("fast") / name).string() + R"(" })";
    }
    const std::string default_id = std::to_string(count + 2);
    const std::string fast_id = std::to_string(count + 3);
    write_text(user.data_folder() / "config.json", R"({
  "version": 2,
  "next_id": )" + std::to_string(count + 4) + R"(,
  "programs": [
    {
      "id": 1,
      "name": "Game",
      "targets": [
        )" + targets + R"(
      ],
      "sets": [
        { "id": )" + default_id + R"(, "name": "Default", "files": [] },
        { "id": )" + fast_id + R"(, "name": "Fast", "files": [
        )" + versions + R"(
        ] }
      ]
    }
  ]
})");
}

// The value of one field of xdotool's "--shell" output.
int shell_field(const std::string& output, const std::string& name) {
    const std::size_t at = output.find(name + "=");
    return at == std::string::npos ? -1 : std::stoi(output.substr(at + name.size() + 1));
}

// The X ids of the program's boxes on the screen (no settings window is open).
QStringList shown_boxes(const Desktop& desktop) {
    const Finished found = desktop.x_tool("xdotool", {"search", "--onlyvisible", "--name", "^Quendrel$"});
    return QString::fromStdString(found.out).split('\n', Qt::SkipEmptyParts);
}

TEST(EditQuestionOfManyFiles, FitsOnTheScreenWithItsButtons) {
    Desktop desktop;
    ASSERT_TRUE(desktop.ready()) << "Xvfb and trayer did not start";
    UserSession user(&desktop);
    write_game_of_files(user, edited_files);
    const Finished activated = user.run({"--activate", "Game", "Fast"});
    ASSERT_EQ(activated.exit_code, 0) << activated.err;
    for (int i = 0; i < edited_files; ++i) {
        write_text(user.file("live") / ("setting" + std::to_string(i) + ".ini"), "edited\n");
    }

    const std::unique_ptr<QProcess> back = user.start({"--activate", "Game", "Default"});
    QString box;
    ASSERT_TRUE(wait_until([&] { return !(box = shown_boxes(desktop).value(0)).isEmpty(); })) << "no question showed";
    const std::string screen = desktop.x_tool("xdotool", {"getdisplaygeometry", "--shell"}).out;
    const std::string geometry = desktop.x_tool("xdotool", {"getwindowgeometry", "--shell", box}).out;
    const int top = shell_field(geometry, "Y");
    const int height = shell_field(geometry, "HEIGHT");
    ASSERT_GT(height, 0) << geometry;
    EXPECT_GE(top, 0) << geometry;
    // The buttons are the box's last row: all of it on the screen keeps them there.
    EXPECT_LE(top + height, shell_field(screen, "HEIGHT")) << geometry << screen;

    ASSERT_TRUE(desktop.answer_box("Escape"));  // Cancel: nothing is switched, the edits stay
    ASSERT_TRUE(wait_until([&] { return !shown_boxes(desktop).contains(box); }));
    ASSERT_TRUE(desktop.answer_box("Return"));  // the box that says so
    const Finished cancelled = finish(*back);
    EXPECT_EQ(cancelled.exit_code, 1) << cancelled.err;
    EXPECT_EQ(read_text(user.file("live") / "setting99.ini"), "edited\n");
    EXPECT_EQ(read_text(user.file("fast") / "setting99.ini"), "fast\n");
}

// The program whose settings the file holds saved it as a new file renamed over the old one, as many
// do; the user answers No with the keyboard. The edit goes, as the question says, and nothing of it is
// kept aside.
TEST(EditQuestion, NoDropsAnEditSavedByRename) {
    Desktop desktop;
    ASSERT_TRUE(desktop.ready()) << "Xvfb and trayer did not start";
    UserSession user(&desktop);
    write_game_of_files(user, 1);
    const std::filesystem::path live = user.file("live") / "setting0.ini";
    const Finished activated = user.run({"--activate", "Game", "Fast"});
    ASSERT_EQ(activated.exit_code, 0) << activated.err;
    save_by_rename(live, "fast, edited\n");

    const std::unique_ptr<QProcess> back = user.start({"--activate", "Game", "Default"});
    ASSERT_TRUE(desktop.answer_box("alt+n")) << "no question showed";
    const Finished done = finish(*back);
    EXPECT_EQ(done.exit_code, 0) << done.err;
    EXPECT_EQ(read_text(live), "original\n");
    EXPECT_EQ(read_text(user.file("fast") / "setting0.ini"), "fast\n");
    ASSERT_TRUE(wait_until([&] { return switch_cleared(user.data_folder()); }));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user.file(""))) {
        if (entry.is_regular_file()) EXPECT_NE(read_text(entry.path()), "fast, edited\n") << "kept as " << entry.path();
    }
}

}  // namespace
}  // namespace quendrel::testing
