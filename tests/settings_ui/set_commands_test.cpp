// Opening the edit-set dialog, duplicating and deleting sets from the window.

#include "switcher/activate_set.h"
#include "switcher/switch_session.h"
#include "settings_ui/command_fixture.h"

namespace quendrel {
namespace {

using testing::CommandTest;
using testing::field;
using testing::hotkey_id;
using testing::read_text;
using testing::write_text;

// Helpers over CommandTest. select changes only the selected set; menu emits a set-menu action and
// waits for its handler; sets reads the first program's sets through config().
class SetCommands : public CommandTest {
protected:
    void select(Id set) {
        AppStateBorrow app(context.state);
        app->selected_set = set;
    }
    void menu(int action) {
        emit window().set_menu_action(action);
        run_posted_work();
    }
    std::vector<ConfigSet> sets() {
        return config().programs[0].sets;
    }
};

// The existing names "New Set" and "new set 2" count as taken whatever their case, so "New Set 3"
// is offered. Opening the dialog clears a hotkey capture in progress and adds no set yet: five
// sets means the fixture's three plus the two added here.
TEST_F(SetCommands, ANewSetIsOfferedTheFirstFreeNameIgnoringCase) {
    {
        AppStateBorrow app(context.state);
        change_records([&](Records& r) { r.config.programs[0].sets.push_back({30, "New Set", std::nullopt, {}}); });
        change_records([&](Records& r) { r.config.programs[0].sets.push_back({31, "new set 2", std::nullopt, {}}); });
        app->hotkey_capture = SetRef{1, 3};
    }
    emit window().new_set();
    run_posted_work();
    EXPECT_TRUE(window().set_dialog_open());
    EXPECT_EQ(window().set_dialog_title(), "New config set");
    EXPECT_EQ(window().set_dialog_name(), "New Set 3");
    EXPECT_FALSE(window().set_dialog_is_default());
    EXPECT_EQ(window().set_dialog_rows()->count(), 2);
    EXPECT_EQ(sets().size(), 5u);
    AppStateBorrow app(context.state);
    EXPECT_EQ(app->set_dialog.mode, SetDialogState::Mode::New);
    EXPECT_FALSE(app->hotkey_capture);
}

// "New Set" blocks only the English name, so in German the plain "Neues Set" is still free.
TEST_F(SetCommands, GermanNamesAreCountedApartFromEnglishOnes) {
    change_records([&](Records& r) { r.config.programs[0].sets.push_back({30, "New Set", std::nullopt, {}}); });
    core.text_language->choose(UiLanguage::German);
    emit window().new_set();
    run_posted_work();
    EXPECT_EQ(window().set_dialog_name(), "Neues Set");
    EXPECT_EQ(window().set_dialog_title(), "Neues Configset");
}

// Night's rows show its own version of a.conf and the original for b.conf. After closing, editing
// Default marks the dialog as Default and starts with an empty draft.
TEST_F(SetCommands, EditingASetStartsFromItsVersions) {
    select(3);
    emit window().edit_set();
    run_posted_work();
    EXPECT_EQ(window().set_dialog_title(), "Edit config set");
    EXPECT_EQ(window().set_dialog_name(), "Night");
    EXPECT_FALSE(field(*window().set_dialog_rows(), 0, "uses_original").toBool());
    EXPECT_TRUE(field(*window().set_dialog_rows(), 1, "uses_original").toBool());
    emit window().close_set_dialog();
    run_posted_work();
    select(2);
    emit window().edit_set();
    run_posted_work();
    EXPECT_TRUE(window().set_dialog_is_default());
    AppStateBorrow app(context.state);
    EXPECT_EQ(app->set_dialog.set, 2u);
    EXPECT_TRUE(app->set_dialog_draft.empty());
}

// A duplicate becomes the selected set (selected_set_index is 4 afterwards), so set 3 is selected
// again before the second copy. That copy finds "Night (Copy)" taken and gets " 2". The first copy
// takes id 5, shares Night's files and has no hotkey. Duplicating saves the config but activates
// nothing.
TEST_F(SetCommands, DuplicatesAreNumberedShareTheVersionsAndHaveNoHotkey) {
    select(3);
    menu(0);
    select(3);
    menu(0);
    ASSERT_EQ(sets().size(), 5u);
    EXPECT_EQ(sets()[3], (ConfigSet{5, "Night (Copy)", std::nullopt, sets()[1].files}));
    EXPECT_EQ(sets()[4].name, "Night (Copy) 2");
    EXPECT_EQ(window().status_text(), "Config set “Night (Copy) 2” created");
    EXPECT_EQ(window().selected_set_index(), 4);
    EXPECT_NE(saved_config().find("Night (Copy) 2"), std::string::npos);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(config().next_id, 6u);
    EXPECT_TRUE(held_state().active.empty());
}

// The hotkeys are released while a recording runs. Moving the selection to the copy ends the
// recording and grabs Strg+K again.
TEST_F(SetCommands, ChangingTheSelectionByDuplicatingEndsAHotkeyRecording) {
    select(3);
    {
        AppStateBorrow app(context.state);
        app->hotkey_capture = SetRef{1, 3};
        release_hotkeys(app->hotkey_registration);
    }
    menu(0);
    EXPECT_FALSE(window().hotkey_recording());
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id("Strg+K")));
    AppStateBorrow app(context.state);
    EXPECT_FALSE(app->hotkey_capture);
}

// In German the suffix is "(Kopie)", and the Default set's empty file list carries over to the
// copy.
TEST_F(SetCommands, ADuplicateOfTheDefaultSetKeepsEveryOriginal) {
    core.text_language->choose(UiLanguage::German);
    select(2);
    menu(0);
    EXPECT_EQ(sets().back(), (ConfigSet{5, "Default (Kopie)", std::nullopt, {}}));
}

// Program 99 cannot be resolved, so there is no set to copy and a box says so.
TEST_F(SetCommands, DuplicatingWithoutASelectionSaysSo) {
    {
        AppStateBorrow app(context.state);
        app->selected_program = 99;
    }
    menu(0);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "No config set selected.");
}

// Actions 2 and -1 are not menu entries, so set 4 stays and nothing is asked.
TEST_F(SetCommands, OtherMenuActionsDoNothing) {
    select(4);
    menu(2);
    menu(-1);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(sets().size(), 3u);
}

// The refusal comes as an error box before any confirmation, and the set list is unchanged.
TEST_F(SetCommands, TheDefaultSetIsRefusedBeforeAnyQuestion) {
    select(2);
    menu(1);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].level, BoxLevel::Error);
    EXPECT_EQ(shown()[0].text, "The Default set cannot be deleted.");
    EXPECT_EQ(sets().size(), 3u);
}

// Day is not live (Night is), so deleting it changes only the config. The selection then resolves
// to set 3, the active one.
TEST_F(SetCommands, DeletingASetThatIsNotLiveTouchesNoFile) {
    activate(3);
    select(4);
    const auto files = snapshot_all().files;
    boxes.answer_next(BoxAnswer::Yes);
    menu(1);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "Delete config set “Day”?\n\nIf it is active, the original files will be restored "
                               "first. The set's files on disk will not be deleted.");
    EXPECT_EQ(snapshot_all().files, files);
    EXPECT_EQ(sets().size(), 2u);
    EXPECT_EQ(window().status_text(), "Config set “Day” deleted");
    AppStateBorrow app(context.state);
    EXPECT_EQ(app->selected_set, 3u);
}

// Night is live and its live a.conf was edited. The first Yes confirms the delete; the second, in
// a Yes/No/Cancel box, keeps the edits, which are copied into night/a.conf before the original
// returns. Night's hotkey is released and the selection ends on Default (2).
TEST_F(SetCommands, DeletingTheLiveSetKeepsItsEditsAndPutsTheOriginalsBack) {
    activate(3);
    write_text(folder / "live/a.conf", "edited a");
    boxes.answer_next(BoxAnswer::Yes);
    boxes.answer_next(BoxAnswer::Yes);
    menu(1);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].buttons, BoxButtons::YesNoCancel);
    EXPECT_EQ(read_text(folder / "night/a.conf"), "edited a");
    EXPECT_EQ(read_text(folder / "live/a.conf"), "original a");
    EXPECT_EQ(sets().size(), 2u);
    EXPECT_EQ(saved_config().find("Night"), std::string::npos);
    EXPECT_FALSE(fake_hotkeys->grabbed.contains(hotkey_id("Strg+K")));
    AppStateBorrow app(context.state);
    EXPECT_TRUE(held_state().active.empty());
    EXPECT_EQ(app->selected_set, 2u);
}

TEST_F(SetCommands, ASetThatBecameLiveDuringTheQuestionIsAskedAboutAndKeepsItsEditsWhenDeleted) {
    write_text(folder / "day/b.conf", "day b");
    // Day gets its own version of target 11, so activating it changes a live file.
    change_records([&](Records& r) { r.config.programs[0].sets[2].files = {{11, (folder / "day/b.conf").string()}}; });
    select(4);
    // Runs while the confirmation box is open. Day becomes active through a separate switch
    // session and its live file is edited, so the delete must judge liveness after the question,
    // not before it.
    boxes.meanwhile = [&] {
        const auto session = SwitchSession::open(core);
        ASSERT_TRUE(session);
        change_records([&](Records& r) {
            ASSERT_TRUE(activate_set(session.value(), r.config.programs, r.state, 1, 4, false));
        });
        write_text(folder / "live/b.conf", "edited b");
    };
    boxes.answer_next(BoxAnswer::Yes);
    boxes.answer_next(BoxAnswer::Yes);
    menu(1);
    // Not live when the delete was asked for, live once the switch lock was held: the edit question.
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].buttons, BoxButtons::YesNoCancel);
    EXPECT_EQ(read_text(folder / "day/b.conf"), "edited b");
    EXPECT_EQ(read_text(folder / "live/b.conf"), "original b");
    EXPECT_EQ(sets().size(), 2u);
    EXPECT_TRUE(held_state().active.empty());
}

TEST_F(SetCommands, AFailureAtAnyStepDeletesNothingOrCompletesTheDeletion) {
    activate(3);
    const std::vector<Program> programs = programs_now();
    sweep_faults(
        [&] {
            select(3);
            boxes.answer_next(BoxAnswer::Yes);
            menu(1);
        },
        [&] { restore_live(programs, 3); }, [&] { return sets().size() == 2u; },
        [&](std::size_t step) { EXPECT_EQ(read_text(folder / "live/a.conf"), "original a") << "step " << step; });
}

}  // namespace
}  // namespace quendrel
