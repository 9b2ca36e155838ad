// The controller against the window's interface object, without any QML: what a refresh writes and
// what each callback's handler does.

#include <gtest/gtest.h>

#include <QWindow>
#include <filesystem>

#include "app/refresh.h"
#include "settings_ui/callback_wiring.h"
#include "settings_ui/controller_fixture.h"
#include "settings_ui/hotkey_capture.h"
#include "settings_ui/option_handlers.h"
#include "settings_ui/window_refresh.h"
#include "support/case_name.h"
#include "win/settings_window_host.h"

namespace quendrel {
namespace {

using testing::ControllerFixture;
using testing::field;
using testing::hotkey_id;

class ControllerTest : public ::testing::Test, public ControllerFixture {
protected:
    void SetUp() override {
        // Keeping the returned pointer in the fixture keeps the host, and the window reached
        // through it, alive for the whole test.
        host = attach_window();
        // The borrow ends with SetUp; a borrow still held while callbacks run makes them do
        // nothing, as ABusyStateLetsCallbacksDoNothing shows.
        AppStateBorrow app(context.state);
        // Program 1 is the one named "Editor": its sets Default (2), Night (3) and Day (4) fill
        // the lists at indexes 0, 1 and 2.
        app->selected_program = 1;
    }

    // Changes the state, then refreshes the window as every handler does.
    template <class Change>
    void refresh_after(Change change) {
        // One borrow spans the change and both refreshes, so the window and then the dialogs are
        // written from exactly the state the change left.
        AppStateBorrow app(context.state);
        change(*app);
        refresh_window(context, *app);
        refresh_dialogs(context, *app);
    }

    // Valid only while host is set, which SetUp does before any test body runs.
    SettingsWindow& window() { return host->window(); }

    std::shared_ptr<SettingsWindowHost> host;
};

TEST_F(ControllerTest, WithoutProgramsTheListsAreEmptyAndNothingIsSelected) {
    refresh_after([this](AppState& app) {
        // Programs are cleared in the records and the selection reset in the same change, so the
        // refresh sees no program and no id to look up.
        change_records([](Records& r) { r.config.programs.clear(); });
        app.selected_program.reset();
    });
    EXPECT_EQ(window().programs()->count(), 0);
    EXPECT_EQ(window().selected_program_index(), -1);
    EXPECT_EQ(window().config_sets()->count(), 0);
    EXPECT_EQ(window().mapping_rows()->count(), 0);
    EXPECT_EQ(window().original_files()->count(), 0);
    EXPECT_EQ(window().hotkey_status_text(), "Tray and hotkeys available");
    EXPECT_EQ(window().version_text(), "0.1.0");
}

TEST_F(ControllerTest, ADeletedProgramEmptiesTheListsAndKeepsTheProgramTexts) {
    // The first refresh writes Night's name; the second selects an id the config lacks, so the
    // lists empty while program_name and selected_set_name keep what the first refresh wrote.
    refresh_after([](AppState& app) { app.selected_set = 3; });
    refresh_after([](AppState& app) { app.selected_program = 99; });
    EXPECT_EQ(window().selected_program_index(), -1);
    EXPECT_EQ(window().config_sets()->count(), 0);
    EXPECT_EQ(window().original_files()->count(), 0);
    EXPECT_EQ(window().program_name(), "Editor");
    EXPECT_EQ(window().selected_set_name(), "Night");
}

TEST_F(ControllerTest, TheDefaultSetShowsTheOriginals) {
    // Set 2 is Default, at index 0: it replaces nothing, so both mapping rows use the original in
    // its own folder and no hotkey keys are listed.
    refresh_after([](AppState& app) { app.selected_set = 2; });
    EXPECT_EQ(window().selected_program_index(), 0);
    EXPECT_EQ(window().program_name(), "Editor");
    EXPECT_EQ(window().selected_set_index(), 0);
    EXPECT_TRUE(window().selected_set_is_default());
    EXPECT_TRUE(window().selected_set_active());
    EXPECT_TRUE(window().default_set_active());
    EXPECT_EQ(window().active_set_name(), "Default");
    EXPECT_EQ(window().mapping_summary(), "Uses all original files");
    EXPECT_EQ(window().hotkey_keys()->count(), 0);
    ASSERT_EQ(window().mapping_rows()->count(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_TRUE(field(*window().mapping_rows(), row, "uses_original").toBool());
        EXPECT_TRUE(field(*window().mapping_rows(), row, "same_folder").toBool());
    }
}

TEST_F(ControllerTest, AnActiveReplacingSetShowsItsVersionsAndHotkey) {
    refresh_after([this](AppState& app) {
        // Marks Night (3) as program 1's active set in the held records; with no selection the
        // window shows Night at index 1. Night replaces a.conf only, so the summary counts 1 of
        // the 2 entries.
        change_records([](Records& r) { r.state.active[1] = 3; });
        app.selected_set.reset();  // the active set stands in for a missing selection
    });
    EXPECT_EQ(window().selected_set_index(), 1);
    EXPECT_EQ(window().selected_set_name(), "Night");
    EXPECT_TRUE(window().selected_set_active());
    EXPECT_FALSE(window().selected_set_is_default());
    EXPECT_FALSE(window().default_set_active());
    EXPECT_EQ(window().active_set_name(), "Night");
    EXPECT_EQ(window().default_set_name(), "Default");
    EXPECT_EQ(window().mapping_summary(), "1 of 2 entries replaced");
    // The hotkey is split into one row per key, "Ctrl" then "K".
    EXPECT_EQ(field(*window().hotkey_keys(), 0, "key").toString(), "Ctrl");
    EXPECT_EQ(field(*window().hotkey_keys(), 1, "key").toString(), "K");
    EXPECT_EQ(field(*window().mapping_rows(), 0, "set_file_name").toString(), "a.conf");
    EXPECT_FALSE(field(*window().mapping_rows(), 0, "uses_original").toBool());
    EXPECT_TRUE(field(*window().mapping_rows(), 1, "uses_original").toBool());
    // Each original names the set that replaces it, or is empty when none does.
    EXPECT_EQ(field(*window().original_files(), 0, "replaced_by").toString(), "Night");
    EXPECT_EQ(field(*window().original_files(), 1, "replaced_by").toString(), "");
    EXPECT_EQ(field(*window().programs(), 0, "active_set_name").toString(), "Night");
    EXPECT_FALSE(field(*window().programs(), 0, "default_active").toBool());
}

TEST_F(ControllerTest, MissingFilesShowAsMissing) {
    // Removing the live b.conf makes row 1's original missing; removing Night's a.conf makes row
    // 0's set file missing while its original still exists.
    std::filesystem::remove(folder / "live/b.conf");
    std::filesystem::remove(folder / "night/a.conf");
    refresh_after([](AppState& app) { app.selected_set = 3; });
    EXPECT_TRUE(field(*window().mapping_rows(), 0, "set_file_missing").toBool());
    EXPECT_FALSE(field(*window().mapping_rows(), 0, "original_missing").toBool());
    EXPECT_TRUE(field(*window().mapping_rows(), 1, "original_missing").toBool());
    EXPECT_TRUE(field(*window().original_files(), 0, "exists").toBool());
    EXPECT_FALSE(field(*window().original_files(), 1, "exists").toBool());
}

TEST_F(ControllerTest, HotkeyConflictsShowInTheSummaryTheRowAndTheEditor) {
    refresh_after([](AppState& app) {
        // The conflict is stored under the key name "Strg+K" for set 3; the English texts show it
        // as "Ctrl+K".
        app.hotkey_conflicts = {{3, {HotkeyConflict::Reason::HeldByAnotherProgram, "Strg+K"}}};
        app.selected_set = 3;
    });
    EXPECT_EQ(window().hotkey_status_text(), "1 hotkey in use (Night)");
    EXPECT_FALSE(window().hotkey_status_ok());
    EXPECT_EQ(window().hotkey_message(), "Ctrl+K is already in use by another program.");
    EXPECT_EQ(field(*window().config_sets(), 1, "hotkey_text").toString(), "Ctrl+K (in use)");
    EXPECT_TRUE(field(*window().config_sets(), 1, "hotkey_in_use").toBool());
    // The message concerns only the selected set: Day has no conflict, so it empties.
    refresh_after([](AppState& app) { app.selected_set = 4; });
    EXPECT_EQ(window().hotkey_message(), "");
}

// A recording registers nothing while it runs; a language chosen meanwhile still rewords the warning.
TEST_F(ControllerTest, TheHotkeyWarningFollowsALanguageChosenDuringARecording) {
    // Marking the key as taken makes register_hotkeys report Night's hotkey as held by another
    // program, as a real registration would.
    fake_hotkeys->taken.insert(hotkey_id("Strg+K"));
    refresh_after([this](AppState& app) {
        app.hotkey_conflicts = register_hotkeys(app.hotkey_registration, config().programs);
        app.selected_set = 3;
        // Starting a recording on Night puts the state into capture while the conflict found above
        // stays stored.
        app.hotkey_capture = SetRef{1, 3};
    });
    ASSERT_EQ(window().hotkey_message(), "Ctrl+K is already in use by another program.");
    // Called directly rather than through the window's signal; index 1 is German, so the stored
    // conflict is worded again in German.
    language_selected(context, 1, BoxParent());
    EXPECT_EQ(window().hotkey_message(), "Strg+K ist bereits durch ein anderes Programm belegt.");
}

TEST_F(ControllerTest, TheStatusAndTheLanguageReachTheWindow) {
    refresh_after([this](AppState& app) {
        // Only the records change here, not the text language: language_index reads 1 while
        // ui_english stays true.
        change_records([](Records& r) { r.config.language = Language::De; });
        set_error_status(context, app, "broken");
    });
    EXPECT_EQ(window().status_text(), "broken");
    EXPECT_FALSE(window().status_ok());
    EXPECT_EQ(window().language_index(), 1);
    EXPECT_TRUE(window().ui_english());
}

TEST_F(ControllerTest, DialogsFollowTheState) {
    refresh_after([](AppState& app) {
        app.program_dialog.mode = ProgramDialogState::Mode::New;
        // Opens the set dialog in Edit mode while the program dialog and About are open too, so
        // all three flags are written in one refresh.
        app.set_dialog = {SetDialogState::Mode::Edit, 3, 1, false};
        // The draft path appears in row 1 as its folder and as missing, since nothing exists under
        // /elsewhere; row 0, without a draft, keeps using its original.
        app.set_dialog_draft[11] = "/elsewhere/b.conf";
        app.about_open = true;
    });
    EXPECT_TRUE(window().program_dialog_open());
    EXPECT_TRUE(window().set_dialog_open());
    EXPECT_TRUE(window().about_open());
    ASSERT_EQ(window().set_dialog_rows()->count(), 2);
    EXPECT_TRUE(field(*window().set_dialog_rows(), 0, "uses_original").toBool());
    EXPECT_EQ(field(*window().set_dialog_rows(), 1, "set_folder").toString(), "/elsewhere");
    EXPECT_TRUE(field(*window().set_dialog_rows(), 1, "set_file_missing").toBool());
}

TEST_F(ControllerTest, CallbacksRunAfterTheEmittingHandlerReturned) {
    // The signal only posts the work: the state is unchanged until run_posted_work runs it.
    emit window().show_about();
    {
        AppStateBorrow app(context.state);
        EXPECT_FALSE(app->about_open);
    }
    run_posted_work();
    EXPECT_TRUE(window().about_open());
    emit window().close_about();
    run_posted_work();
    EXPECT_FALSE(window().about_open());
}

TEST_F(ControllerTest, ABusyStateLetsCallbacksDoNothing) {
    {
        // The borrow is held while the posted work runs, so the handler finds the state busy,
        // changes nothing and shows no box.
        AppStateBorrow busy(context.state);
        emit window().show_about();
        run_posted_work();
    }
    EXPECT_FALSE(window().about_open());
    EXPECT_TRUE(boxes.shown.empty());
}

// While a dialog is open only its own commands run: what the page behind it asks (by a control a
// screen reader found before the dialog opened) removes no hotkey, switches nothing and opens nothing.
TEST_F(ControllerTest, CommandsFromBehindAnOpenDialogAreRefused) {
    refresh_after([](AppState& app) { app.selected_set = 3; });
    // Opening the set dialog through its own command, then sending four page commands that must
    // all be refused.
    emit window().edit_set();
    run_posted_work();
    ASSERT_TRUE(window().set_dialog_open());
    emit window().clear_hotkey();
    emit window().activate_set();
    emit window().new_program();
    emit window().show_about();
    run_posted_work();
    {
        AppStateBorrow app(context.state);
        EXPECT_TRUE(config().programs[0].sets[1].hotkey);
        EXPECT_TRUE(held_state().active.empty());
        EXPECT_EQ(app->program_dialog.mode, ProgramDialogState::Mode::Closed);
        EXPECT_FALSE(app->about_open);
        EXPECT_EQ(app->set_dialog.mode, SetDialogState::Mode::Edit);
    }
    // The refused activation left the live file as it was.
    EXPECT_EQ(testing::read_text(folder / "live/a.conf"), "original a");

    // Once the dialog is closed, the same clear_hotkey command goes through, so the refusal above
    // came from the open dialog.
    emit window().close_set_dialog();
    run_posted_work();
    EXPECT_FALSE(window().set_dialog_open());
    emit window().clear_hotkey();
    run_posted_work();
    EXPECT_FALSE(config().programs[0].sets[1].hotkey);
}

// A command given while a modal window of the process (a box, a file picker) is open is refused; one
// given before it opened still runs, even though it comes to run while the window is open.
TEST_F(ControllerTest, WhileAModalWindowIsOpenOnlyCommandsGivenBeforeItRun) {
    // An application-modal window shown between the two commands: new_program was emitted before
    // it opened and still runs, show_about after it and is refused.
    QWindow box;
    box.setModality(Qt::ApplicationModal);
    box.resize(200, 100);
    emit window().new_program();
    box.show();
    emit window().show_about();
    run_posted_work();
    EXPECT_TRUE(window().program_dialog_open());
    EXPECT_FALSE(window().about_open());
}

TEST_F(ControllerTest, SelectingAProgramOrSetEndsARecordingAndSelectingTheSameDoesNot) {
    {
        AppStateBorrow app(context.state);
        app->selected_set = 3;
        app->hotkey_capture = SetRef{1, 3};
        // Hotkeys are released while recording, so a re-grab shows up in fake_hotkeys->grabbed.
        release_hotkeys(app->hotkey_registration);
    }
    // Index 1 is Night, already selected: the recording goes on and nothing is grabbed again.
    emit window().select_set(1);  // already selected
    run_posted_work();
    EXPECT_TRUE(fake_hotkeys->grabbed.empty());
    // Index 2 is Day (id 4): the recording ends, the hotkeys including Night's "Strg+K" are
    // grabbed again, and the window shows Day.
    emit window().select_set(2);
    run_posted_work();
    AppStateBorrow app(context.state);
    EXPECT_FALSE(app->hotkey_capture);
    EXPECT_EQ(app->selected_set, 4u);
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id("Strg+K")));
    EXPECT_EQ(window().selected_set_name(), "Day");
}

TEST_F(ControllerTest, AnotherTabEndsARecording) {
    {
        AppStateBorrow app(context.state);
        app->hotkey_capture = SetRef{1, 3};
        release_hotkeys(app->hotkey_registration);
    }
    // The tab is changed by setting the window's property, not by a signal, and that alone ends
    // the recording.
    window().set_program_tab(1);
    run_posted_work();
    AppStateBorrow app(context.state);
    EXPECT_FALSE(app->hotkey_capture);
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id("Strg+K")));
}

TEST_F(ControllerTest, CancelEndsTheRecordingWithoutAMessage) {
    {
        AppStateBorrow app(context.state);
        app->hotkey_capture = SetRef{1, 3};
        release_hotkeys(app->hotkey_registration);
        // The refresh lets the window show the recording before cancel, so hotkey_recording can be
        // seen to turn off.
        refresh_window(context, *app);
    }
    emit window().cancel_hotkey_capture();
    run_posted_work();
    EXPECT_FALSE(window().hotkey_recording());
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id("Strg+K")));
    EXPECT_TRUE(boxes.shown.empty());
    AppStateBorrow app(context.state);
    // No message replaces the status: it stays "Ready".
    EXPECT_EQ(app->status.text, "Ready");
}

TEST_F(ControllerTest, ClearHotkeyRemovesTheShownSetsHotkey) {
    refresh_after([](AppState& app) { app.selected_set = 3; });
    // Clears the hotkey of the selected set, Night, which is index 1 of program 1's sets.
    emit window().clear_hotkey();
    run_posted_work();
    EXPECT_EQ(window().status_text(), "Removed hotkey from “Night”");
    EXPECT_TRUE(window().status_ok());
    EXPECT_TRUE(fake_hotkeys->grabbed.empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(config().programs[0].sets[1].hotkey);
}

TEST_F(ControllerTest, ClearHotkeyWithoutSelectionSaysSo) {
    // Program 99 does not exist, so no set is selected and the command reports it in an error box
    // rather than the status.
    refresh_after([](AppState& app) { app.selected_program = 99; });
    emit window().clear_hotkey();
    run_posted_work();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].level, BoxLevel::Error);
    EXPECT_EQ(boxes.shown[0].text, "No config set selected.");
}

TEST_F(ControllerTest, AutostartIsWrittenAndReadBack) {
    const auto entry = folder / "config/autostart/Quendrel.desktop";
    emit window().autostart_toggled(true);
    run_posted_work();
    EXPECT_TRUE(std::filesystem::exists(entry));
    EXPECT_TRUE(window().autostart_enabled());
    EXPECT_EQ(window().status_text(), "Autostart enabled");
    emit window().autostart_toggled(false);
    run_posted_work();
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(window().autostart_enabled());
    EXPECT_EQ(window().status_text(), "Autostart disabled");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ControllerTest, AFailedAutostartChangeShowsTheErrorAndTheRealState) {
    // A file where the autostart folder belongs makes writing the entry fail.
    testing::write_text(folder / "config/autostart", "a file where the folder belongs");
    // Set before the signal, as a clicked check box would be, so reading false afterwards shows
    // the window was reset to the real state.
    window().set_autostart_enabled(true);  // as the check box does when clicked
    emit window().autostart_toggled(true);
    run_posted_work();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].level, BoxLevel::Error);
    EXPECT_NE(boxes.shown[0].text.find("Could not change autostart setting"), std::string::npos);
    EXPECT_FALSE(window().autostart_enabled());
    EXPECT_EQ(window().status_text(), "Ready");
}

// The window's check reads the entry through the file operations the program was given, never
// through operations of its own: an entry the given operations cannot read shows as off, though the
// disk holds a valid one.
TEST_F(ControllerTest, TheWindowReadsAutostartThroughTheGivenFileOperations) {
    emit window().autostart_toggled(true);
    run_posted_work();
    ASSERT_TRUE(window().autostart_enabled());
    const auto entry = folder / "config/autostart/Quendrel.desktop";
    // Faults are active only while ops lives.
    testing::FaultScope ops(faulty_files);
    // Reads of the entry fail with EACCES while the file stays on disk.
    ops->fail_matching(testing::FileOp::ReadFile, entry, EACCES);
    // Selecting a set triggers a refresh, which reads the autostart entry again.
    emit window().select_set(1);
    run_posted_work();
    EXPECT_EQ(window().selected_set_index(), 1);  // the refresh ran
    EXPECT_FALSE(window().autostart_enabled());
    EXPECT_TRUE(std::filesystem::exists(entry));
    ops->clear_faults();
    // With the faults cleared, the next refresh reads the entry as on.
    emit window().select_set(2);
    run_posted_work();
    EXPECT_TRUE(window().autostart_enabled());
}

TEST_F(ControllerTest, ChoosingALanguageSwitchesTheTextsOnce) {
    // Index 1 is German: the core's text language, the window's texts, the stored config and the
    // status all follow.
    emit window().language_selected(1);
    run_posted_work();
    EXPECT_EQ(core.language(), UiLanguage::German);
    EXPECT_FALSE(window().ui_english());
    EXPECT_EQ(window().language_index(), 1);
    EXPECT_EQ(window().status_text(), "Sprache geändert");
    {
        AppStateBorrow app(context.state);
        EXPECT_EQ(config().language, Language::De);
        // A marker status that a second handling of the same choice would overwrite.
        app->status = AppStatus::success("unchanged");
    }
    // Choosing the language already in use changes nothing, so the marker status stays.
    emit window().language_selected(1);
    run_posted_work();
    AppStateBorrow app(context.state);
    EXPECT_EQ(app->status.text, "unchanged");
}

TEST_F(ControllerTest, AnUnknownLanguageIndexMeansAutomatic) {
    change_records([](Records& r) { r.config.language = Language::En; });
    // Index 7 names no language, so the config falls back to Automatic, shown at index 0.
    emit window().language_selected(7);
    run_posted_work();
    EXPECT_EQ(config().language, Language::Auto);
    EXPECT_EQ(window().language_index(), 0);
}

// One address to check: name labels the case through testing::case_name, and opened is whether
// is_https_address must accept url.
struct UrlCase {
    const char* name;
    std::string url;
    bool opened;
};

class HttpsAddressTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(HttpsAddressTest, OnlyHttpsAddressesAreOpened) { EXPECT_EQ(is_https_address(GetParam().url), GetParam().opened); }

INSTANTIATE_TEST_SUITE_P(Cases, HttpsAddressTest,
                         ::testing::Values(UrlCase{"https", "https://example.org/quendrel", true},
                                           UrlCase{"https_without_host", "https://", true},
                                           UrlCase{"http", "http://example.org", false},
                                           UrlCase{"upper_case_scheme", "HTTPS://example.org", false},
                                           UrlCase{"empty", "", false}, UrlCase{"one_slash", "https:/", false},
                                           UrlCase{"leading_blank", " https://example.org", false}),
                         testing::case_name);

}  // namespace
}  // namespace quendrel
