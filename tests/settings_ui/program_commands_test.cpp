// Creating, renaming and deleting programs from the window, against the real data files.

#include <cerrno>
#include <limits>
#include <optional>

#include "app/elevated_retry.h"
#include "platform/fake/faulty_file_ops.h"
#include "settings_ui/command_fixture.h"

namespace quendrel {
namespace {

using testing::CommandTest;
using testing::FaultScope;
using testing::FaultyFileOps;
using testing::FileOp;
using testing::read_text;
using testing::write_text;

// Tests creating, renaming and deleting a program through the window's dialog and menu signals,
// checked against the app state and the written config file. Each helper runs the posted work
// before returning. program_menu_action(0) opens the rename dialog and program_menu_action(1)
// starts deletion. Deletion asks a Yes/No question through the fake boxes, and a second question
// can follow, so each test queues answers before it acts.
class ProgramCommands : public CommandTest {
protected:
    void save_dialog(const QString& name) {
        emit window().save_program_dialog(name);
        run_posted_work();
    }
    void open_new_dialog() {
        emit window().new_program();
        run_posted_work();
    }
    void delete_program() {
        emit window().program_menu_action(1);
        run_posted_work();
    }
};

// next_id 7 hands out 8 to the program and 9 to its Default set, and leaves the counter at 9. The
// typed name is trimmed, and the texts follow the chosen German language.
TEST_F(ProgramCommands, ANewProgramGetsTwoIdsItsDefaultSetAndTheOriginalFilesTab) {
    {
        AppStateBorrow app(context.state);
        app->next_id = 7;
    }
    core.text_language->choose(UiLanguage::German);
    open_new_dialog();
    EXPECT_TRUE(window().program_dialog_open());
    EXPECT_EQ(window().program_dialog_title(), "Neues Programm");
    EXPECT_EQ(window().program_dialog_name(), "");
    save_dialog("  Writer ");
    EXPECT_FALSE(window().program_dialog_open());
    EXPECT_EQ(window().program_tab(), 1);
    EXPECT_EQ(window().status_text(), "Programm „Writer“ angelegt");
    EXPECT_EQ(window().program_name(), "Writer");
    EXPECT_TRUE(shown().empty());
    AppStateBorrow app(context.state);
    EXPECT_EQ(app->next_id, 9u);
    ASSERT_EQ(app->programs.size(), 2u);
    EXPECT_EQ(app->programs[1], (Program{8, "Writer", {}, {ConfigSet{9, "Default", std::nullopt, {}}}}));
    EXPECT_EQ(app->selected_program, 8u);
    EXPECT_EQ(app->selected_set, 9u);
    EXPECT_NE(saved_config().find("\"Writer\""), std::string::npos);
}

// A program's own name in different letter case does not count as taken, so the rename is
// accepted.
TEST_F(ProgramCommands, RenamingChangesOnlyTheName) {
    emit window().program_menu_action(0);
    run_posted_work();
    EXPECT_EQ(window().program_dialog_title(), "Rename program");
    EXPECT_EQ(window().program_dialog_name(), "Editor");
    save_dialog("EDITOR");  // its own name in other letter case
    EXPECT_EQ(window().status_text(), "Program renamed to “EDITOR”");
    EXPECT_TRUE(shown().empty());
    AppStateBorrow app(context.state);
    EXPECT_EQ(app->programs[0].name, "EDITOR");
    EXPECT_EQ(app->programs[0].sets.size(), 3u);
    EXPECT_NE(saved_config().find("\"EDITOR\""), std::string::npos);
}

struct NameCase {
    const char* typed;
    const char* stored;  // empty when refused
    const char* refusal;
};

class ProgramNames : public ProgramCommands, public ::testing::WithParamInterface<NameCase> {};

// "Ärger" is added so that the refused cases show the name comparison ignores case beyond ASCII,
// as in "ärger" and "ÄRGER".
TEST_P(ProgramNames, NamesAreStoredTrimmedAndRefusedWhenEmptyOrTaken) {
    {
        AppStateBorrow app(context.state);
        app->programs.push_back(Program{20, "Ärger", {}, {ConfigSet{21, "Default", std::nullopt, {}}}});
    }
    open_new_dialog();
    save_dialog(QString::fromUtf8(GetParam().typed));
    AppStateBorrow app(context.state);
    // An empty stored text marks a refused case. A refusal keeps the dialog open, the status at
    // "Ready" and the program count at 2.
    if (*GetParam().stored != '\0') {
        ASSERT_EQ(app->programs.size(), 3u);
        EXPECT_EQ(app->programs.back().name, GetParam().stored);
        EXPECT_TRUE(shown().empty());
        return;
    }
    EXPECT_EQ(app->programs.size(), 2u);
    EXPECT_EQ(app->program_dialog.mode, ProgramDialogState::Mode::New);  // the dialog stays open
    EXPECT_EQ(app->status.text, "Ready");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].level, BoxLevel::Error);
    EXPECT_EQ(shown()[0].text, GetParam().refusal);
}

// Trimming removes Unicode white space such as no-break, ideographic and line-separator
// characters, but keeps inner runs like the double space in "Two  words".
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramNames,
    ::testing::Values(NameCase{"  Writer\t", "Writer", ""}, NameCase{"\u00a0Writer\u3000\u2028", "Writer", ""},
                      NameCase{"Two  words", "Two  words", ""}, NameCase{"", "", "Please enter a name."},
                      NameCase{" \t\u00a0", "", "Please enter a name."},
                      NameCase{"editor", "", "A program named “editor” already exists."},
                      NameCase{" EDITOR ", "", "A program named “EDITOR” already exists."},
                      NameCase{"ärger", "", "A program named “ärger” already exists."},
                      NameCase{"ÄRGER", "", "A program named “ÄRGER” already exists."}));

// With no dialog open the save is ignored, and no config file is written.
TEST_F(ProgramCommands, SavingAClosedDialogDoesNothing) {
    save_dialog("Writer");
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(std::filesystem::exists(config_file()));
    AppStateBorrow app(context.state);
    EXPECT_EQ(app->programs.size(), 1u);
}

// Closing keeps the typed name, so it is still there when the dialog shows again.
TEST_F(ProgramCommands, ClosingTheDialogKeepsItsTexts) {
    open_new_dialog();
    window().set_program_dialog_name("typed");
    emit window().close_program_dialog();
    run_posted_work();
    EXPECT_FALSE(window().program_dialog_open());
    EXPECT_EQ(window().program_dialog_name(), "typed");
}

// A new program needs two ids: it gets both or neither, and the counter never wraps.
struct CounterCase {
    Id counter;
    std::optional<Id> program;  // nothing: refused
};

class NewProgramIds : public ProgramCommands, public ::testing::WithParamInterface<CounterCase> {};

// The counter holds the last id used. Example: top-2 gives the program top-1, its set top, and
// leaves the counter at top. top-1 would need top and top+1, so it is refused. A refusal leaves
// the counter, the programs and the disk unchanged.
TEST_P(NewProgramIds, TakesBothIdsOrNoneAndNeverWraps) {
    const CounterCase c = GetParam();
    {
        AppStateBorrow app(context.state);
        app->next_id = c.counter;
    }
    open_new_dialog();
    save_dialog("Writer");
    AppStateBorrow app(context.state);
    if (!c.program) {
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].text, "No more programs, files or config sets can be added: all ids are used up.");
        EXPECT_EQ(app->programs.size(), 1u);
        EXPECT_EQ(app->next_id, c.counter);
        EXPECT_EQ(app->program_dialog.mode, ProgramDialogState::Mode::New);
        EXPECT_FALSE(std::filesystem::exists(config_file()));
        return;
    }
    EXPECT_TRUE(shown().empty());
    ASSERT_EQ(app->programs.size(), 2u);
    EXPECT_EQ(app->programs[1].id, *c.program);
    EXPECT_EQ(app->programs[1].sets.front().id, *c.program + 1);
    EXPECT_EQ(app->next_id, *c.program + 1);
}

constexpr Id top = std::numeric_limits<Id>::max();

INSTANTIATE_TEST_SUITE_P(Counters, NewProgramIds,
                         ::testing::Values(CounterCase{top - 2, top - 1}, CounterCase{top - 1, std::nullopt},
                                           CounterCase{top, std::nullopt}));

// Opening the dialog ends the recording, and Night's Strg+K is grabbed again.
TEST_F(ProgramCommands, OpeningTheDialogEndsAHotkeyRecording) {
    {
        AppStateBorrow app(context.state);
        app->hotkey_capture = SetRef{1, 3};
        release_hotkeys(app->hotkey_registration);
    }
    open_new_dialog();
    AppStateBorrow app(context.state);
    EXPECT_FALSE(app->hotkey_capture);
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(testing::hotkey_id("Strg+K")));
}

// Deleting Editor while Night is live puts live/a.conf back, keeps night/a.conf, clears the active
// and applied state, releases every hotkey and leaves no program selected.
TEST_F(ProgramCommands, DeletingPutsTheOriginalsBackAndKeepsTheVersions) {
    activate(3);
    boxes.answer_next(BoxAnswer::Yes);
    delete_program();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].buttons, BoxButtons::YesNo);
    EXPECT_NE(shown()[0].text.find("Delete program “Editor”?"), std::string::npos);
    EXPECT_EQ(read_text(folder / "live/a.conf"), "original a");
    EXPECT_EQ(read_text(folder / "night/a.conf"), "night a");
    EXPECT_EQ(window().status_text(), "Program “Editor” deleted");
    EXPECT_EQ(window().selected_program_index(), -1);
    EXPECT_EQ(saved_config().find("Editor"), std::string::npos);
    AppStateBorrow app(context.state);
    EXPECT_TRUE(app->programs.empty());
    EXPECT_TRUE(app->state.active.empty());
    EXPECT_TRUE(app->state.applied.empty());
    EXPECT_FALSE(app->selected_program);
    EXPECT_TRUE(fake_hotkeys->grabbed.empty());
}

// After Editor is deleted, Writer is selected together with its only set, 21.
TEST_F(ProgramCommands, DeletingTheFirstOfTwoSelectsTheNextWithItsActiveSet) {
    {
        AppStateBorrow app(context.state);
        app->programs.push_back(Program{20, "Writer", {}, {ConfigSet{21, "Default", std::nullopt, {}}}});
    }
    boxes.answer_next(BoxAnswer::Yes);
    delete_program();
    AppStateBorrow app(context.state);
    EXPECT_EQ(app->selected_program, 20u);
    EXPECT_EQ(app->selected_set, 21u);
}

TEST_F(ProgramCommands, TheProgramAskedAboutIsDeletedEvenWhenTheSelectionMovesMeanwhile) {
    {
        AppStateBorrow app(context.state);
        app->programs.push_back(Program{20, "Writer", {}, {ConfigSet{21, "Default", std::nullopt, {}}}});
    }
    // The selection moves to Writer while the question is open. Deletion must still remove Editor,
    // the program that was asked about.
    boxes.meanwhile = [this] {
        AppStateBorrow app(context.state);
        app->selected_program = 20;
    };
    boxes.answer_next(BoxAnswer::Yes);
    delete_program();
    EXPECT_EQ(window().status_text(), "Program “Editor” deleted");
    AppStateBorrow app(context.state);
    ASSERT_EQ(app->programs.size(), 1u);
    EXPECT_EQ(app->programs[0].name, "Writer");
}

// The first deletion gets no answer, which counts as No. The second answers Yes and then Cancel to
// a follow-up question that offers Yes, No and Cancel. All three boxes are shown and nothing
// changes.
TEST_F(ProgramCommands, AnsweringNoOrCancelDeletesNothing) {
    activate(3);
    write_text(folder / "live/a.conf", "edited a");
    const auto before = snapshot_all();
    delete_program();  // the question closed: No
    boxes.answer_next(BoxAnswer::Yes);
    boxes.answer_next(BoxAnswer::Cancel);
    delete_program();
    EXPECT_EQ(snapshot_all(), before);
    ASSERT_EQ(shown().size(), 3u);
    EXPECT_EQ(shown()[2].buttons, BoxButtons::YesNoCancel);
}

// The second Yes accepts copying the edited live file into Night's version before the original
// returns.
TEST_F(ProgramCommands, EditsOfTheLiveFilesAreCopiedBackBeforeTheOriginalsReturn) {
    activate(3);
    write_text(folder / "live/a.conf", "edited a");
    boxes.answer_next(BoxAnswer::Yes);
    boxes.answer_next(BoxAnswer::Yes);
    delete_program();
    EXPECT_EQ(read_text(folder / "night/a.conf"), "edited a");
    EXPECT_EQ(read_text(folder / "live/a.conf"), "original a");
    AppStateBorrow app(context.state);
    EXPECT_TRUE(app->programs.empty());
}

TEST_F(ProgramCommands, AFailureAtAnyStepDeletesNothingOrCompletesTheDeletion) {
    activate(3);
    const std::vector<Program> programs = programs_now();
    // At every fault step the deletion either happens completely or not at all.
    sweep_faults(
        [&] {
            boxes.answer_next(BoxAnswer::Yes);
            delete_program();
        },
        [&] { restore_live(programs, 3); },
        [&] {
            AppStateBorrow app(context.state);
            return app->programs.empty();
        },
        // Failures after the switch (clean-up, saving) leave the program deleted and the original back.
        [&](std::size_t step) { EXPECT_EQ(read_text(folder / "live/a.conf"), "original a") << "step " << step; });
}

// Exchanging the staged live/a.conf.new fails with EACCES, so the switch back is refused. The
// second Yes accepts the offer to retry with administrator rights. The starter only records its
// arguments, so nothing changes locally. started[1] is the program id 1 and started[2] the set id
// 2 to switch to.
TEST_F(ProgramCommands, DeniedAccessOffersToPutTheOriginalsBackWithAdministratorRights) {
    activate(3);
    std::vector<std::string> started;
    elevated_starter.start = [&](UiLanguage, const std::vector<std::string>& arguments, auto) {
        started = arguments;
        return Status<std::string>{};
    };
    const auto before = snapshot_all();
    FaultScope ops(faulty_files);
    ops->fail_matching(FileOp::Exchange, folder / "live/.quendrel/a.conf.new", EACCES);
    boxes.answer_next(BoxAnswer::Yes);
    boxes.answer_next(BoxAnswer::Yes);
    delete_program();
    EXPECT_EQ(snapshot_all(), before);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_NE(shown()[1].text.find("Retry with administrator privileges?"), std::string::npos);
    ASSERT_GE(started.size(), 3u);
    EXPECT_EQ(started[1], "1");
    EXPECT_EQ(started[2], "2");  // the Default set: every original back
    EXPECT_EQ(window().status_text(), "Switch failed: access denied");
}

}  // namespace
}  // namespace quendrel
