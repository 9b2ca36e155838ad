// A Reload request that finds the application state busy is not lost: it comes back until it can run.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <thread>

#include "app/app_context.h"
#include "app/app_state.h"
#include "app/settings_window_control.h"
#include "app/shell_desk.h"
#include "app/shell_events.h"
#include "app/ui_post.h"
#include "platform/fake/fake_termination.h"
#include "platform/loaded_message_boxes.h"
#include "platform/scripted_file_pickers.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

ConfigSet make_set(Id id, std::string name) {
    ConfigSet set;
    set.id = id;
    set.name = std::move(name);
    return set;
}

TEST(ReloadRequest, WaitsWhileTheStateIsBusyAndThenTakesTheNewState) {
    testing::TempFolder data;
    const auto files = make_system_file_ops();
    // The data folder is the temporary folder, so the state.json written below is the one a Reload
    // reads.
    const CoreContext core{system_clock(), *files, testing::unrequested_termination(), data.path()};
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // Posted work runs only when processEvents is called on this application's event loop.
    QCoreApplication application(argc, argv);
    UiPost posts;

    AppState app;
    Program game;
    game.id = 1;
    game.name = "Game";
    game.sets = {make_set(2, "Default"), make_set(3, "Fast")};
    app.programs = {game};
    // A failure status at the start lets the last check see it replaced by the activation message.
    app.status = AppStatus::failure("Switch failed");
    SwitchDesk desk(core, interactive_desk_settings());
    AppStateSlot slot;
    NoSettingsWindow window;
    ScriptedFilePickers pickers;
    LoadedMessageBoxes boxes(core);
    const ElevatedStarter elevated_starter = real_elevated_starter();
    AppContext context{core, slot, window, posts, pickers, boxes, elevated_starter, desk};
    // The state is moved into the slot; from here on it is reached only through borrows.
    slot.install(std::move(app));
    // What a command-line run leaves behind.
    testing::write_text(data / "state.json", "{\n  \"active\": {\n    \"1\": 3\n  },\n  \"applied\": {}\n}");

    {
        // While this borrow lives the state is busy: the Reload must not take the file now, so
        // active stays empty even after events run.
        AppStateBorrow busy(slot);
        on_instance_event(context, InstanceEvent::Reload);
        QCoreApplication::processEvents();
        EXPECT_TRUE(busy->state.active.empty());
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each check takes a borrow that ends with the condition, so the retried Reload can get the
    // state between looks; the loop gives up after ten seconds.
    while (AppStateBorrow(slot)->state.active.empty() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    AppStateBorrow taken(slot);
    // The file's "1": 3 maps Game (id 1) to Fast (id 3).
    EXPECT_EQ(taken->state.active, (std::map<Id, Id>{{1, 3}}));
    EXPECT_EQ(taken->status, AppStatus::success("\u201c" "Fast\u201d activated for Game"));
}

}  // namespace
}  // namespace quendrel
