#include "app/interactive_activation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cerrno>
#include <future>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "app/app_context.h"
#include "app/app_state.h"
#include "app/elevated_retry.h"
#include "app/game_program.h"
#include "app/held_records.h"
#include "app/settings_window_control.h"
#include "app/shell_desk.h"
#include "app/shell_events.h"
#include "app/ui_post.h"
#include "base/ui_language.h"
#include "model/config_file.h"
#include "paths/managed_folder.h"
#include "platform/fake/fake_termination.h"
#include "platform/fake/faulty_file_ops.h"
#include "platform/process.h"
#include "platform/scripted_file_pickers.h"
#include "platform/scripted_message_boxes.h"
#include "support/case_name.h"
#include "support/temp_folder.h"
#include "switcher/tree_snapshot.h"
#include "tray/menu_ids.h"

namespace quendrel {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;

// One data folder for the whole process; every test starts it empty.
const std::filesystem::path& data_folder() {
    static const TempFolder folder;
    return folder.path();
}

using testing::default_set;
using testing::fast_set;
using testing::game;

// While a box is open the event loop goes on: the hotkey pressed again, the tray clicked and every
// other handler run meanwhile. These scripted boxes run such events at the edit question, when a test
// gives them some.
class QuestionWithEventsMeanwhile : public ScriptedMessageBoxes {
public:
    BoxAnswer show(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) override {
        const BoxAnswer answer = ScriptedMessageBoxes::show(parent, level, buttons, text);
        if (buttons == BoxButtons::YesNoCancel && meanwhile) std::exchange(meanwhile, nullptr)();
        return answer;
    }

    std::function<void()> meanwhile;
};

class InteractiveActivation : public ::testing::Test {
protected:
    void SetUp() override {
        core.text_language->choose(UiLanguage::English);
        for (const char* name : {"config.json", "state.json", "switch-journal.json", "switch-journal.placed.json"})
            std::filesystem::remove(data_folder() / name);
        write_text(live(), "original\n");
        write_text(fast(), "fast\n");
    }

    std::filesystem::path live() const { return files / "live" / "game.ini"; }
    // The copy that a switch swaps with the live file: failing the swap fails putting a version in place.
    std::filesystem::path staged() const { return managed_path(live(), new_suffix); }
    std::filesystem::path fast() const { return files / "versions" / "fast.ini"; }

    std::vector<Program> programs() const { return {testing::game_program(live(), fast())}; }

    // Runs `body` as the UI thread of an application holding the programs.
    void run_application(const std::function<void()>& body) {
        Config config;
        config.programs = programs();
        config.next_id = fast_set;
        records.replace({config, {}});
        AppState app;
        app.status = AppStatus::success("Ready");
        // As the program keeps it: config.json says what an interrupted switch may touch.
        EXPECT_TRUE(save_config(core.files, data_folder(), config));
        slot.install(std::move(app));
        body();
    }

    void activate_while_state_json_cannot_be_saved(Id set) {
        testing::FaultScope ops(faulty_files);
        const auto temporary = data_folder() / ("state.json." + std::to_string(current_process_id()) + ".tmp");
        ops->fail_matching(testing::FileOp::Rename, temporary, EIO);
        activate_set_interactive(context, game, set, BoxParent());
    }

    AppStatus status() { return AppStateBorrow(slot)->status; }
    State state() { return records.current().state; }

    TempFolder files;
    // What is done on disk goes through a door that a test arms for a scope (FaultScope). Declared
    // before the desk, whose clearing thread works through it to the end.
    std::unique_ptr<FileOps> real_files = make_system_file_ops();
    testing::FaultyFileOps faulty_files{*real_files};
    const CoreContext core{system_clock(),
                           faulty_files,
                           testing::unrequested_termination(),
                           data_folder(),
                           std::make_unique<TextLanguage>(UiLanguage::English),
                           {},
                           user_folders_from_environment()};
    // Declared before the application state, as the App has it.
    SwitchDesk desk{core, interactive_desk_settings()};
    HeldRecords records;
    AppStateSlot slot;
    NoSettingsWindow window;
    UiPost posts;
    ScriptedFilePickers pickers;
    QuestionWithEventsMeanwhile boxes;
    // The retry is offered here whatever the machine: what the program's install allows is tested on
    // its own.
    ElevatedStarter elevated_starter{[](UiLanguage) { return std::optional<std::string>(); }, start_elevated_and_read};
    AppContext context{core, slot, records, window, posts, pickers, boxes, elevated_starter, desk};
};

TEST_F(InteractiveActivation, SwitchesSavesAndNamesTheSet) {
    run_application([&] {
        activate_set_interactive(context, game, fast_set, BoxParent());
        EXPECT_EQ(read_text(live()), "fast\n");
        EXPECT_EQ(state().active, (std::map<Id, Id>{{game, fast_set}}));
        EXPECT_EQ(status(), AppStatus::success("\u201c" "Fast\u201d activated for Game"));
        EXPECT_NE(read_text(data_folder() / "state.json").find("\"1\": 4"), std::string::npos);
        EXPECT_TRUE(boxes.shown.empty());

        activate_set_interactive(context, game, fast_set, BoxParent());
        EXPECT_EQ(status(), AppStatus::success("\u201c" "Fast\u201d reapplied for Game"));
        core.text_language->choose(UiLanguage::German);
        activate_set_interactive(context, game, default_set, BoxParent());
        EXPECT_EQ(status(), AppStatus::success("\u201e" "Default\u201c f\u00fcr Game aktiviert"));
        EXPECT_EQ(read_text(live()), "original\n");
    });
}

// The tray's and the window's switch answers (state, status, the live file) while the removal of the
// version it replaced is held; the removal goes on afterwards, on a thread of its own.
TEST_F(InteractiveActivation, AnswersBeforeTheRemovalOfTheReplacedVersion) {
    run_application([&] {
        activate_set_interactive(context, game, fast_set, BoxParent());
        desk.wait_for_clearing();
        const auto parked = live().parent_path() / ".quendrel" / "game.ini.old";
        const auto placed_journal = data_folder() / "switch-journal.placed.json";
        const auto ui_thread = std::this_thread::get_id();
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> removed_before_the_answer{false};
        testing::FaultScope ops(faulty_files);
        ops->before_matching(testing::FileOp::RemoveFile, parked, [&, released] {
            if (std::this_thread::get_id() == ui_thread) {
                removed_before_the_answer = true;
                return;
            }
            released.wait();
        });

        activate_set_interactive(context, game, default_set, BoxParent());
        EXPECT_FALSE(removed_before_the_answer);
        EXPECT_EQ(status(), AppStatus::success("\u201c" "Default\u201d activated for Game"));
        EXPECT_TRUE(state().active.empty());
        EXPECT_EQ(read_text(data_folder() / "state.json").find("\"1\":"), std::string::npos);
        EXPECT_EQ(read_text(live()), "original\n");
        EXPECT_TRUE(std::filesystem::exists(parked));
        EXPECT_TRUE(std::filesystem::exists(placed_journal));

        release.set_value();
        desk.wait_for_clearing();
        EXPECT_FALSE(std::filesystem::exists(parked));
        EXPECT_FALSE(std::filesystem::exists(placed_journal));
        EXPECT_TRUE(boxes.shown.empty());
    });
}

// A switch changes state.json only: it is written once, and config.json not at all.
TEST_F(InteractiveActivation, AnActivationWritesStateJsonOnceAndConfigJsonNever) {
    run_application([&] {
        for (const Id set : {fast_set, default_set, fast_set}) {
            testing::FaultScope ops(faulty_files);
            activate_set_interactive(context, game, set, BoxParent());
            desk.wait_for_clearing();
            std::map<std::string, int> written;
            for (const testing::FileOpCall& call : ops->calls()) {
                const bool write = call.op == testing::FileOp::WriteFile || call.op == testing::FileOp::WriteUnflushedFile;
                if (write && call.path.parent_path() == data_folder()) {
                    const std::string name = call.path.filename().string();
                    const std::size_t json = name.find(".json");
                    ++written[json == std::string::npos ? name.substr(0, name.find('.')) : name.substr(0, json + 5)];
                }
            }
            // The cache of fingerprint records: the edit check's, when it read something new, and the
            // switch's of the copies it put in place; never flushed.
            EXPECT_LE(written["fingerprints"], 2) << set;
            for (const testing::FileOpCall& call : ops->calls()) {
                if (call.op == testing::FileOp::WriteFile) {
                    EXPECT_FALSE(call.path.filename().string().starts_with("fingerprints")) << call.path;
                }
            }
            written.erase("fingerprints");
            // The journal twice before it is placed: before the first change, and naming the staged copies.
            EXPECT_EQ(written, (std::map<std::string, int>{{"state.json", 1},
                                                           {"switch-journal.json", 2},
                                                           {"switch-journal.placed.json", 1}}))
                << set;
        }
        EXPECT_EQ(read_text(live()), "fast\n");
        EXPECT_EQ(status(), AppStatus::success("\u201c" "Fast\u201d activated for Game"));
    });
}

// The active set applied again after its live file was edited, and Yes keeps the edits: the copy
// staged before the answer is stale and must not become live.
TEST_F(InteractiveActivation, YesBeforeReapplyingPutsTheCopiedBackEditsInPlace) {
    run_application([&] {
        activate_set_interactive(context, game, fast_set, BoxParent());
        write_text(live(), "edited\n");
        boxes.answer_next(BoxAnswer::Yes);
        activate_set_interactive(context, game, fast_set, BoxParent());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(read_text(fast()), "edited\n");
        EXPECT_EQ(read_text(live()), "edited\n");
        EXPECT_EQ(status(), AppStatus::success("\u201c" "Fast\u201d reapplied for Game"));

        activate_set_interactive(context, game, default_set, BoxParent());
        EXPECT_EQ(boxes.shown.size(), 1u) << "the edits counted as unsaved";
        EXPECT_EQ(read_text(live()), "original\n");
    });
}

// Yes when the set's own file was edited too (the window's "Open" invites it): the edit goes into the
// set, what the set's file held is kept beside it, and a warning after the switch says where.
TEST_F(InteractiveActivation, YesKeepsASetFileEditedSinceItWasAppliedAndSaysWhere) {
    run_application([&] {
        activate_set_interactive(context, game, fast_set, BoxParent());
        write_text(live(), "edited\n");
        write_text(fast(), "fast, edited in the set\n");
        boxes.answer_next(BoxAnswer::Yes);
        activate_set_interactive(context, game, default_set, BoxParent());
        const std::filesystem::path kept = fast().string() + ".kept";
        EXPECT_EQ(read_text(fast()), "edited\n");
        EXPECT_EQ(read_text(kept), "fast, edited in the set\n");
        EXPECT_EQ(read_text(live()), "original\n");
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[1].level, BoxLevel::Warning);
        EXPECT_EQ(boxes.shown[1].text, "The set's file " + fast().string() + " had been changed since it was "
                                       "applied; it was kept as " + kept.string() + " before the edits were copied back.");
        EXPECT_EQ(status(), AppStatus::success("\u201c" "Default\u201d activated for Game"));
    });
}

// The tray's next switch first settles what a switch that died halfway left, and says so.
TEST_F(InteractiveActivation, AnInterruptedSwitchIsSettledFirstAndReported) {
    run_application([&] {
        // The power goes when the version is swapped into place: the journal is written, the switch half done.
        std::size_t moving_live = 0;
        // Counted on a run like the one cut short: one that finds the backup of an earlier switch.
        activate_set_interactive(context, game, fast_set, BoxParent());
        activate_set_interactive(context, game, default_set, BoxParent());
        {
            testing::FaultScope counting(faulty_files);
            activate_set_interactive(context, game, fast_set, BoxParent());
            desk.wait_for_clearing();
            const auto calls = counting->calls();
            const auto found = std::find_if(calls.begin(), calls.end(), [&](const testing::FileOpCall& call) {
                return call.op == testing::FileOp::Exchange && call.path == staged();
            });
            ASSERT_NE(found, calls.end());
            moving_live = static_cast<std::size_t>(found - calls.begin()) + 1;
        }
        activate_set_interactive(context, game, default_set, BoxParent());
        {
            testing::FaultScope ops(faulty_files);
            ops->cut_power_at(moving_live);
            activate_set_interactive(context, game, fast_set, BoxParent());
        }
        boxes.shown.clear();

        activate_set_interactive(context, game, default_set, BoxParent());
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown[0].level, BoxLevel::Warning);
        EXPECT_EQ(boxes.shown[0].text.rfind("An interrupted switch", 0), 0u) << boxes.shown[0].text;
        EXPECT_EQ(read_text(live()), "original\n");
        EXPECT_TRUE(state().active.empty());
        EXPECT_EQ(read_text(data_folder() / "state.json").find("\"1\":"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(data_folder() / "switch-journal.json"));
        EXPECT_FALSE(std::filesystem::exists(data_folder() / "switch-journal.placed.json"));
    });
}

// The hotkey pressed again and the tray menu's item chosen while the question is open: each finds the
// record free and is refused at once, and neither asks or switches.
TEST_F(InteractiveActivation, WhileTheQuestionIsOpenTheRecordIsFreeAndNoSecondSwitchStarts) {
    run_application([&] {
        constexpr std::uint32_t hotkey = 0x0009001B;
        AppStateBorrow(slot)->hotkey_registration.owners[hotkey] = SetRef{game, fast_set};
        activate_set_interactive(context, game, fast_set, BoxParent());
        write_text(live(), "edited\n");
        bool record_free = false;
        boxes.meanwhile = [&] {
            record_free = static_cast<bool>(AppStateBorrow(slot));
            on_hotkey_pressed(context, hotkey);
            on_menu_item(context, activate_item_id(SetRef{game, fast_set}));
        };
        boxes.answer_next(BoxAnswer::No);
        activate_set_interactive(context, game, default_set, BoxParent());

        EXPECT_TRUE(record_free);
        ASSERT_EQ(boxes.shown.size(), 3u);
        EXPECT_EQ(boxes.shown[0].buttons, BoxButtons::YesNoCancel);
        for (std::size_t refused : {1u, 2u}) {
            EXPECT_EQ(boxes.shown[refused].level, BoxLevel::Error);
            EXPECT_EQ(boxes.shown[refused].text, "Another switch is still running.");
        }
        EXPECT_EQ(read_text(live()), "original\n");
        EXPECT_EQ(read_text(fast()), "fast\n");
        EXPECT_TRUE(state().active.empty());
        EXPECT_EQ(status(), AppStatus::success("\u201c" "Default\u201d activated for Game"));
        EXPECT_FALSE(std::filesystem::exists(data_folder() / "switch-journal.json"));
    });
}

// A switch asked for while the record is busy (from the tray menu, a hotkey or the desk's own road)
// is asked for again once it is free, never dropped.
TEST_F(InteractiveActivation, ASwitchThatMeetsABusyRecordRunsOnceItIsFree) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    constexpr std::uint32_t hotkey = 0x0009001B;
    const struct {
        const char* name;
        std::function<void()> ask;
    } entries[] = {
        {"tray menu", [&] { on_menu_item(context, activate_item_id(SetRef{game, fast_set})); }},
        {"hotkey", [&] { on_hotkey_pressed(context, hotkey); }},
        {"activation", [&] { activate_set_interactive(context, game, fast_set, BoxParent()); }},
    };
    run_application([&] {
        AppStateBorrow(slot)->hotkey_registration.owners[hotkey] = SetRef{game, fast_set};
        for (const auto& entry : entries) {
            activate_set_interactive(context, game, default_set, BoxParent());
            desk.wait_for_clearing();
            ASSERT_EQ(read_text(live()), "original\n") << entry.name;
            {
                AppStateBorrow held(slot);
                entry.ask();
                EXPECT_EQ(read_text(live()), "original\n") << entry.name;
            }
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (read_text(live()) != "fast\n" && std::chrono::steady_clock::now() < end) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
            EXPECT_EQ(read_text(live()), "fast\n") << entry.name;
            EXPECT_EQ(status(), AppStatus::success("\u201c" "Fast\u201d activated for Game")) << entry.name;
            EXPECT_TRUE(boxes.shown.empty()) << entry.name;
            desk.wait_for_clearing();
        }
    });
}

TEST_F(InteractiveActivation, ProgramGoneIsAFailure) {
    run_application([&] {
        activate_set_interactive(context, 99, fast_set, BoxParent());
        EXPECT_EQ(status(), AppStatus::failure("Switch failed"));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].level, BoxLevel::Error);
        EXPECT_EQ(boxes.shown[0].text, "Program not found.");
        EXPECT_EQ(read_text(live()), "original\n");
    });
}

// A switch that fails its checks, before anything is staged, asks nothing about the edits it would
// have overwritten.
TEST_F(InteractiveActivation, AFailedCheckIsReportedWithoutTheEditQuestion) {
    run_application([&] {
        activate_set_interactive(context, game, fast_set, BoxParent());
        write_text(live(), "edited\n");
        std::filesystem::remove(fast());
        activate_set_interactive(context, game, fast_set, BoxParent());
        EXPECT_EQ(status(), AppStatus::failure("Switch failed"));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].level, BoxLevel::Error);
        EXPECT_EQ(read_text(live()), "edited\n");
    });
}

// Cancel undoes the staging; what undoing it could not remove is no silent Cancel but a failure.
TEST_F(InteractiveActivation, ACancelThatLeavesAStagedCopyBehindIsReported) {
    run_application([&] {
        activate_set_interactive(context, game, fast_set, BoxParent());
        write_text(live(), "edited\n");
        testing::FaultScope ops(faulty_files);
        ops->fail_matching(testing::FileOp::RemoveFile, live().parent_path() / ".quendrel" / "game.ini.new", EIO);
        boxes.answer_next(BoxAnswer::Cancel);
        activate_set_interactive(context, game, default_set, BoxParent());

        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[1].level, BoxLevel::Error);
        EXPECT_TRUE(boxes.shown[1].text.starts_with("Cancelled.\n\nRollback incomplete:\n"))
            << boxes.shown[1].text;
        EXPECT_EQ(status(), AppStatus::failure("Switch failed"));
        EXPECT_EQ(read_text(live()), "edited\n");
    });
}

struct DeniedCase {
    const char* name;
    BoxAnswer answer;
    bool start_fails;
    std::size_t boxes_shown;
    std::optional<std::string> refusal = std::nullopt;  // why no retry is offered
};

class AccessDenied : public InteractiveActivation, public ::testing::WithParamInterface<DeniedCase> {};

TEST_P(AccessDenied, OffersTheElevatedRetry) {
    const DeniedCase& c = GetParam();
    std::vector<std::vector<std::string>> started;
    elevated_starter.start = [&](UiLanguage, const std::vector<std::string>& arguments, auto) {
        started.push_back(arguments);
        return c.start_fails ? Status<std::string>::failure("launch refused") : Status<std::string>();
    };
    elevated_starter.refusal = [&](UiLanguage) { return c.refusal; };
    run_application([&] {
        testing::FaultScope ops(faulty_files);
        ops->fail_matching(testing::FileOp::Exchange, staged(), EACCES);
        boxes.answer_next(c.answer);
        activate_set_interactive(context, game, fast_set, BoxParent());

        EXPECT_EQ(read_text(live()), "original\n");
        EXPECT_EQ(status(), AppStatus::failure("Switch failed: access denied"));
        ASSERT_EQ(boxes.shown.size(), c.boxes_shown);
        if (c.refusal) {
            // The access-denied message stays; why there is no retry takes the question's place.
            EXPECT_EQ(boxes.shown[0].level, BoxLevel::Error);
            EXPECT_TRUE(boxes.shown[0].text.starts_with(live().string() + ": Access denied")) << boxes.shown[0].text;
            EXPECT_TRUE(boxes.shown[0].text.ends_with("\n\n" + *c.refusal)) << boxes.shown[0].text;
            EXPECT_TRUE(started.empty());
            return;
        }
        EXPECT_EQ(boxes.shown[0].buttons, BoxButtons::YesNo);
        EXPECT_TRUE(boxes.shown[0].text.ends_with("\n\nRetry with administrator privileges?"));
        if (c.answer == BoxAnswer::Yes) {
            ASSERT_EQ(started.size(), 1u);
            ASSERT_GE(started[0].size(), 7u);
            EXPECT_EQ(std::vector<std::string>(started[0].begin(), started[0].begin() + 7),
                      (std::vector<std::string>{"--activate-id", "1", "4", "--data-dir", data_folder().string(),
                                                "--skip-edits", "--elevated"}));
            EXPECT_NE(std::ranges::find(started[0], "HOME=" + std::string(std::getenv("HOME"))), started[0].end());
        } else {
            EXPECT_TRUE(started.empty());
        }
        if (c.start_fails) {
            EXPECT_EQ(boxes.shown.back().text, "launch refused");
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Table, AccessDenied,
                         ::testing::Values(DeniedCase{"no_starts_nothing", BoxAnswer::No, false, 1},
                                           DeniedCase{"yes_starts_the_elevated_run", BoxAnswer::Yes, false, 1},
                                           DeniedCase{"failed_start_is_shown", BoxAnswer::Yes, true, 2},
                                           DeniedCase{"not_offered_for_a_program_others_can_change", BoxAnswer::Yes,
                                                      false, 1,
                                                      "No retry with administrator privileges: not only the "
                                                      "administrator can change /home/u."}),
                         testing::case_name);

struct OutcomeCase {
    const char* name;
    ElevatedOutcome outcome;
    AppStatus status;
    std::vector<std::pair<BoxLevel, std::string>> shown;  // after the question
};

class ElevatedOutcomeShown : public InteractiveActivation, public ::testing::WithParamInterface<OutcomeCase> {};

// The elevated run ends after the activation has returned; its outcome is then this instance's own.
TEST_P(ElevatedOutcomeShown, AsTheStatusAndABox) {
    std::function<void(const ElevatedOutcome&)> finish;
    elevated_starter.start = [&](UiLanguage, const std::vector<std::string>&, ElevatedFinishedOutcome on_finished) {
        finish = std::move(on_finished);
        return Status<std::string>();
    };
    run_application([&] {
        {
            testing::FaultScope ops(faulty_files);
            ops->fail_matching(testing::FileOp::Exchange, staged(), EACCES);
            boxes.answer_next(BoxAnswer::Yes);
            activate_set_interactive(context, game, fast_set, BoxParent());
        }
        ASSERT_TRUE(finish);
        finish(GetParam().outcome);
        EXPECT_EQ(status(), GetParam().status);
        ASSERT_EQ(boxes.shown.size(), GetParam().shown.size() + 1);
        for (std::size_t i = 0; i < GetParam().shown.size(); ++i) {
            EXPECT_EQ(boxes.shown[i + 1].level, GetParam().shown[i].first) << i;
            EXPECT_EQ(boxes.shown[i + 1].text, GetParam().shown[i].second) << i;
        }
    });
}

// What the starter reads from a run whose report has no error but does not say it switched.
const ElevatedOutcome without_its_word =
    read_elevated_outcome(UiLanguage::English, ElevatedExit{1, R"({"exit_code": 1, "notes": []})"});

INSTANTIATE_TEST_SUITE_P(
    Table, ElevatedOutcomeShown,
    ::testing::Values(
        OutcomeCase{"failed", {true, 1, "Access denied: game.ini", {}}, AppStatus::failure("Switch failed"),
                    {{BoxLevel::Error, "Access denied: game.ini"}}},
        OutcomeCase{"failed_after_settling_a_switch",
                    {true, 1, "Access denied: game.ini", {"An interrupted switch was undone."}},
                    AppStatus::failure("Switch failed"),
                    {{BoxLevel::Warning, "An interrupted switch was undone."}, {BoxLevel::Error, "Access denied: game.ini"}}},
        // It switched, but could not record it: as this instance's own switch says so, not "Switch failed".
        OutcomeCase{"switched_but_state_json_not_saved",
                    {true, 1, "Could not save state: The drive reported an input/output error.", {},
                     DeskFailure::SaveFailed},
                    AppStatus::failure("Could not save state: The drive reported an input/output error."),
                    {{BoxLevel::Warning, "Could not save state: The drive reported an input/output error."}}},
        // Refused access though it ran with administrator rights: no second retry.
        OutcomeCase{"access_denied_to_the_elevated_run",
                    {true, 1, "game.ini: Access denied.", {}, DeskFailure::AccessDenied},
                    AppStatus::failure("Switch failed: access denied"), {{BoxLevel::Error, "game.ini: Access denied."}}},
        OutcomeCase{"switched_with_a_note", {true, 0, std::nullopt, {"game.ini was created."}},
                    AppStatus::success("\u201cFast\u201d activated for Game"), {{BoxLevel::Warning, "game.ini was created."}}},
        OutcomeCase{"report_without_its_word", without_its_word, AppStatus::failure("Switch failed"),
                    {{BoxLevel::Error, without_its_word.error.value_or("(no error)")}}},
        OutcomeCase{"never_ran", {false, 1, "Launch with administrator privileges was cancelled or failed.", {}},
                    AppStatus::failure("Switch failed: access denied"),
                    {{BoxLevel::Error, "Launch with administrator privileges was cancelled or failed."}}}),
    testing::case_name);

TEST_F(InteractiveActivation, FailedSaveAfterTheSwitchIsAFailureStatus) {
    run_application([&] {
        activate_while_state_json_cannot_be_saved(fast_set);

        EXPECT_EQ(read_text(live()), "fast\n");
        EXPECT_FALSE(status().ok);
        EXPECT_TRUE(status().text.starts_with("Could not save state: ")) << status().text;
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].level, BoxLevel::Warning);
        EXPECT_EQ(boxes.shown[0].text, status().text);
    });
}

// state.json could not record a switch; the user then edits the live file. The next switch records the
// fingerprint the first one took while copying, not the edited file, so it asks about the edit, and
// Yes keeps it in the set's file.
TEST_F(InteractiveActivation, AnEditAfterAFailedStateSaveIsAskedAbout) {
    run_application([&] {
        activate_while_state_json_cannot_be_saved(fast_set);
        ASSERT_FALSE(status().ok);
        write_text(live(), "edited\n");
        boxes.shown.clear();

        boxes.answer_next(BoxAnswer::Yes);
        activate_set_interactive(context, game, default_set, BoxParent());
        const auto question = std::ranges::find(boxes.shown, BoxButtons::YesNoCancel, &ScriptedMessageBoxes::Shown::buttons);
        ASSERT_NE(question, boxes.shown.end());
        EXPECT_NE(question->text.find("game.ini  \u2192  fast.ini"), std::string::npos) << question->text;
        EXPECT_EQ(read_text(fast()), "edited\n");
        EXPECT_EQ(read_text(live()), "original\n");
        EXPECT_TRUE(state().active.empty());
    });
}

}  // namespace
}  // namespace quendrel

namespace quendrel {
namespace {

TEST_F(InteractiveActivation, HotkeyPressActivatesItsSetButNotDuringACapture) {
    run_application([&] {
        constexpr std::uint32_t hotkey = 0x0009001B;
        AppStateBorrow(slot)->hotkey_registration.owners[hotkey] = SetRef{game, fast_set};
        AppStateBorrow(slot)->hotkey_capture = SetRef{game, default_set};
        on_hotkey_pressed(context, hotkey);
        EXPECT_EQ(read_text(live()), "original\n");

        AppStateBorrow(slot)->hotkey_capture.reset();
        on_hotkey_pressed(context, hotkey + 1);
        EXPECT_EQ(read_text(live()), "original\n");
        on_hotkey_pressed(context, hotkey);
        EXPECT_EQ(read_text(live()), "fast\n");
        EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    });
}

}  // namespace
}  // namespace quendrel
