// The window's commands that may switch files hold the switch lock from their edit question through
// the save, and act on what state.json says once they hold it.

#include <QCoreApplication>

#include <chrono>
#include <optional>

#include "model/state_file.h"
#include "platform/fake/faulty_file_ops.h"
#include "settings_ui/command_fixture.h"
#include "switcher/activate_set.h"
#include "switcher/switch_session.h"

namespace quendrel {
namespace {

using testing::CommandTest;
using testing::FaultScope;
using testing::read_text;
using testing::write_text;
namespace fs = std::filesystem;

// Commands that change the files of the live set "Night" (3), which replaces a.conf.
enum class Command { DeleteProgram, DeleteLiveSet, RemoveOriginal, ReassignOnLiveSet, SaveLiveSetDialog, AddOriginal };

class SwitchingCommands : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        write_text(folder / "other/a.conf", "other a");
        write_text(folder / "new/c.conf", "c");
    }

    void select_set(Id set) {
        AppStateBorrow app(context.state);
        app->selected_set = set;
    }

    // What the user does before the command: nothing is locked or switched yet.
    void prepare(Command command) {
        select_set(3);
        if (command != Command::SaveLiveSetDialog) return;
        emit window().edit_set();
        run_posted_work();
        pickers.pick_next({folder / "other/a.conf"});
        emit window().choose_row_file(0);
        run_posted_work();
    }

    // The command as the user gives it, every box it asks answered Yes.
    void give(Command command) {
        for (int i = 0; i < 3; ++i) boxes.answer_next(BoxAnswer::Yes);
        switch (command) {
            case Command::DeleteProgram: emit window().program_menu_action(1); break;
            case Command::DeleteLiveSet: emit window().set_menu_action(1); break;
            case Command::RemoveOriginal: emit window().remove_original_file(0); break;
            case Command::ReassignOnLiveSet:
                pickers.pick_next({folder / "other/a.conf"});
                emit window().reassign_set_version(0);
                break;
            case Command::SaveLiveSetDialog: emit window().save_set_dialog("Night"); break;
            case Command::AddOriginal:
                pickers.pick_next({folder / "new/c.conf"});
                emit window().add_original_file();
                break;
        }
        run_posted_work();
    }

    // As another instance does: a switch on its own copy of the records, written to state.json.
    void activate_elsewhere(Id set) {
        const std::vector<Program> programs = programs_now();
        State state;
        state = held_state();
        const auto session = SwitchSession::open(core);
        ASSERT_TRUE(session) << session.error();
        ASSERT_TRUE(activate_set(session.value(), programs, state, 1, set, false));
    }

    State state_on_disk() {
        auto loaded = load_state(core);
        EXPECT_TRUE(loaded);
        return loaded ? loaded.value().state : State{};
    }

    bool edit_question_asked() const {
        return std::ranges::any_of(shown(), [](const auto& box) { return box.buttons == BoxButtons::YesNoCancel; });
    }
};

struct CommandCase {
    const char* name;
    Command command;
    // After another instance made Night live and a.conf was edited there, with every question
    // answered Yes:
    bool asks_about_edits;
    const char* live_a;    // what a.conf holds
    const char* night_a;   // what Night's version of a.conf holds
    bool night_live;       // whether state.json still names Night
};

class EveryCommand : public SwitchingCommands, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(EveryCommand, ActsOnTheSetAnotherInstanceMadeLiveMeanwhile) {
    prepare(GetParam().command);
    activate_elsewhere(3);  // this instance still takes the Default set for live
    write_text(folder / "live/a.conf", "edited a");
    boxes.shown.clear();
    give(GetParam().command);
    EXPECT_EQ(edit_question_asked(), GetParam().asks_about_edits);
    EXPECT_EQ(read_text(folder / "live/a.conf"), GetParam().live_a);
    EXPECT_EQ(read_text(folder / "night/a.conf"), GetParam().night_a);
    const State now = state_on_disk();
    EXPECT_EQ(now.active.contains(1), GetParam().night_live);
    EXPECT_EQ(held_state(), now);
}

// A command the user has confirmed is carried out even when the record is busy the moment it goes
// on (a hotkey's work runs while a box is open): it comes back once the record is free.
TEST_P(EveryCommand, IsCarriedOutWhenTheRecordWasBusyAfterItsQuestion) {
    if (!GetParam().asks_about_edits) GTEST_SKIP() << "asks nothing that other work could run beside";
    activate(3);
    write_text(folder / "live/a.conf", "edited a");
    prepare(GetParam().command);
    const std::string config_before = saved_config();
    const auto status = [&] { return AppStateBorrow(context.state)->status; };
    const AppStatus status_before = status();
    std::optional<AppStateBorrow> held;
    boxes.meanwhile = [&] { held.emplace(context.state); };
    give(GetParam().command);
    ASSERT_TRUE(held.has_value());
    held.reset();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (status() == status_before && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    run_posted_work();
    EXPECT_NE(saved_config(), config_before);
    EXPECT_TRUE(edit_question_asked());
    EXPECT_EQ(read_text(folder / "live/a.conf"), GetParam().live_a);
    EXPECT_EQ(read_text(folder / "night/a.conf"), GetParam().night_a);
    const State now = state_on_disk();
    EXPECT_EQ(now.active.contains(1), GetParam().night_live);
    EXPECT_EQ(held_state(), now);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EveryCommand,
    ::testing::Values(CommandCase{"delete_program", Command::DeleteProgram, true, "original a", "edited a", false},
                      CommandCase{"delete_live_set", Command::DeleteLiveSet, true, "original a", "edited a", false},
                      CommandCase{"remove_original", Command::RemoveOriginal, true, "original a", "edited a", true},
                      CommandCase{"reassign_on_live_set", Command::ReassignOnLiveSet, true, "other a", "edited a", true},
                      CommandCase{"save_live_set_dialog", Command::SaveLiveSetDialog, true, "other a", "edited a", true},
                      CommandCase{"add_original", Command::AddOriginal, false, "edited a", "night a", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A switch that died halfway is settled before the command acts, and the user is told first.
TEST_F(SwitchingCommands, AnInterruptedSwitchIsSettledAndReportedBeforeTheCommand) {
    keep_config_on_disk();
    // The power goes at the first step after the journal is on disk: the switch dies having begun.
    for (std::size_t step = 1; step < 500 && !fs::exists(folder / "config/Quendrel/switch-journal.json"); ++step) {
        activate(2);
        select_set(3);
        FaultScope ops(faulty_files);
        ops->cut_power_at(step);
        emit window().activate_set();
        run_posted_work();
    }
    ASSERT_TRUE(fs::exists(folder / "config/Quendrel/switch-journal.json"));
    boxes.shown.clear();
    select_set(4);
    boxes.answer_next(BoxAnswer::Yes);
    emit window().set_menu_action(1);
    run_posted_work();
    ASSERT_GE(shown().size(), 2u);
    EXPECT_EQ(shown()[1].level, BoxLevel::Warning);
    EXPECT_EQ(shown()[1].text.rfind("An interrupted switch", 0), 0u) << shown()[1].text;
    EXPECT_FALSE(fs::exists(folder / "config/Quendrel/switch-journal.json"));
    const State now = state_on_disk();
    EXPECT_EQ(read_text(folder / "live/a.conf"), now.active.contains(1) ? "night a" : "original a");
    EXPECT_EQ(held_state(), now);
    EXPECT_EQ(config().programs[0].sets.size(), 2u);  // Day was deleted
}

}  // namespace
}  // namespace quendrel
