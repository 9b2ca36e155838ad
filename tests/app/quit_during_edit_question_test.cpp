// Quit chosen in the tray menu while the edit question of an activation is open, as trays whose menu
// stays usable beside a modal box allow: the real box on the offscreen platform, the real menu
// handler and the real event loop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/app.h"
#include "app/app_state.h"
#include "app/game_program.h"
#include "app/interactive_activation.h"
#include "app/settings_window_control.h"
#include "app/shell_events.h"
#include "app/ui_post.h"
#include "platform/fake/fake_termination.h"
#include "platform/loaded_message_boxes.h"
#include "support/temp_folder.h"
#include "switcher/tree_snapshot.h"
#include "tray/menu_ids.h"

namespace quendrel {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;

using testing::default_set;
using testing::fast_set;
using testing::game;

// Chooses Quit in the tray menu once the edit question shows, noting whether the journal of the
// staged switch was there then.
void quit_once_the_question_shows(AppContext& context, const std::filesystem::path& journal, bool& staged_when_asked) {
    const auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        QTimer::singleShot(5, [&context, &journal, &staged_when_asked] {
            quit_once_the_question_shows(context, journal, staged_when_asked);
        });
        return;
    }
    staged_when_asked = std::filesystem::exists(journal);
    on_menu_event(context, std::string(menu_id_quit));
}

TEST(QuitDuringTheEditQuestion, ClosesTheBoxAsCancelUndoesTheStagingAndEndsTheLoop) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TempFolder data, files;
    const auto file_ops = make_system_file_ops();
    const CoreContext core{system_clock(), *file_ops, testing::unrequested_termination(), data.path()};
    NoSettingsWindow window;
    LoadedMessageBoxes boxes(core);
    App app(core, "quit_during_edit_question_test", window, boxes);
    AppContext& context = app.context();
    const auto live = files / "live" / "game.ini";
    const auto fast = files / "versions" / "fast.ini";
    write_text(live, "original\n");
    write_text(fast, "fast\n");

    AppState state;
    state.programs = {testing::game_program(live, fast)};
    state.next_id = fast_set;
    app.state().install(std::move(state));

    activate_set_interactive(context, game, fast_set, BoxParent());  // nothing edited yet: no box
    context.desk.wait_for_clearing();
    ASSERT_EQ(read_text(live), "fast\n");
    write_text(live, "edited\n");
    const auto tree_before = testing::snapshot(files.path());
    const std::string state_before = read_text(data.path() / "state.json");

    context.posts.post([&context] { activate_set_interactive(context, game, default_set, BoxParent()); });
    const auto journal = data.path() / "switch-journal.json";
    bool staged_when_asked = false;
    QTimer::singleShot(0, [&] { quit_once_the_question_shows(context, journal, staged_when_asked); });
    EXPECT_EQ(QApplication::exec(), 0);

    EXPECT_TRUE(staged_when_asked);

    EXPECT_EQ(testing::snapshot(files.path()), tree_before);
    EXPECT_EQ(read_text(data.path() / "state.json"), state_before);
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(AppStateBorrow(app.state())->state.active, (std::map<Id, Id>{{game, fast_set}}));
}

}  // namespace
}  // namespace quendrel
