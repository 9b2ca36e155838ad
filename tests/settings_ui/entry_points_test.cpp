// Every way a user switches files (the tray menu, a hotkey, the window's commands and the command
// line) meets the same situations the same way: edited live files asked about (Yes, No, Cancel), a
// switch of another process still running (of the same data folder, or of another one in a target
// folder), access denied with its offer, a data folder the user cannot write (no offer: it is the
// user's own), and a state.json that cannot be written. One table of (entry point x situation), driven through the real handlers on real files,
// checked by what the user sees: the files, state.json, the questions asked and the boxes shown.

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/elevated_retry.h"
#include "app/shell_events.h"
#include "model/state_file.h"
#include "platform/fake/faulty_file_ops.h"
#include "platform/process.h"
#include "settings_ui/command_fixture.h"
#include "support/held_elsewhere.h"
#include "switcher/switch_session.h"
#include "tray/menu_ids.h"

namespace quendrel {
namespace {

using testing::CommandTest;
using testing::FaultScope;
using testing::read_text;
using testing::write_text;

// Night (3) is live and replaces a.conf with night/a.conf; each entry point changes what a.conf holds.
enum class Entry {
    TrayMenu,
    Hotkey,
    WindowActivate,
    CommandLine,
    RemoveOriginal,
    ReassignOnLiveSet,
    DeleteLiveSet,
    DeleteProgram,
    SaveLiveSetDialog,
    AddOriginal,  // changes no live file: only while another switch runs
};

struct EntryPoint {
    const char* name;
    Entry entry;
    bool confirms;          // asks Yes/No before it starts
    const char* live_a;     // what a.conf holds once it went through
    bool night_live;        // whether state.json names Night then
    bool offers_elevated;   // whether denied access offers the retry with administrator rights
    const char* status;     // the window's status once it went through; none on the command line
};

const EntryPoint entry_points[] = {
    {"tray_menu", Entry::TrayMenu, false, "original a", false, true, "\u201cDefault\u201d activated for Editor"},
    {"hotkey", Entry::Hotkey, false, "original a", false, true, "\u201cDefault\u201d activated for Editor"},
    {"window_activate", Entry::WindowActivate, false, "original a", false, true, "\u201cDefault\u201d activated for Editor"},
    {"command_line", Entry::CommandLine, false, "original a", false, true, nullptr},
    {"remove_original", Entry::RemoveOriginal, true, "original a", true, true, "Removed a.conf"},
    {"reassign_on_live_set", Entry::ReassignOnLiveSet, false, "other a", true, false, "Reassigned a.conf"},
    {"delete_live_set", Entry::DeleteLiveSet, true, "original a", false, true, "Config set \u201cNight\u201d deleted"},
    {"delete_program", Entry::DeleteProgram, true, "original a", false, true, "Program \u201cEditor\u201d deleted"},
    {"save_live_set_dialog", Entry::SaveLiveSetDialog, false, "other a", true, false, "Config set \u201cNight\u201d saved"},
    {"add_original", Entry::AddOriginal, false, "original a", true, false, nullptr},
};

enum class Situation {
    EditsKept,
    EditsDropped,
    EditsCancelled,
    AnotherSwitchRuns,
    AnotherSwitchInTargetFolder,
    AccessDenied,
    DataFolderNotWritable,
    StateNotSaved
};

struct SituationCase {
    const char* name;
    Situation situation;
};

const SituationCase situations[] = {
    {"edits_yes", Situation::EditsKept},
    {"edits_no", Situation::EditsDropped},
    {"edits_cancel", Situation::EditsCancelled},
    {"another_switch_runs", Situation::AnotherSwitchRuns},
    {"another_switch_in_target_folder", Situation::AnotherSwitchInTargetFolder},
    {"access_denied", Situation::AccessDenied},
    {"data_folder_not_writable", Situation::DataFolderNotWritable},
    {"state_not_saved", Situation::StateNotSaved},
};

struct Row {
    EntryPoint entry;
    SituationCase situation;
};

std::vector<Row> rows() {
    std::vector<Row> all;
    for (const EntryPoint& entry : entry_points) {
        for (const SituationCase& situation : situations) {
            const bool another_switch = situation.situation == Situation::AnotherSwitchRuns ||
                                        situation.situation == Situation::AnotherSwitchInTargetFolder;
            // The command line waits long for another switch: that wait has tests of whole processes.
            if (entry.entry == Entry::CommandLine && another_switch) continue;
            // Adding an original puts nothing in place in the live folder.
            if (entry.entry == Entry::AddOriginal && situation.situation != Situation::AnotherSwitchRuns) continue;
            all.push_back({entry, situation});
        }
    }
    return all;
}

// The questions a user can be asked on the way, told apart as the user tells them apart.
enum class Question { Confirm, Edits, ElevatedOffer };

Question kind_of(const ScriptedMessageBoxes::Shown& box) {
    if (box.buttons == BoxButtons::YesNoCancel) return Question::Edits;
    if (box.text.ends_with("\n\nRetry with administrator privileges?")) return Question::ElevatedOffer;
    return Question::Confirm;
}

constexpr std::uint32_t default_hotkey = 0x0009001B;

class EntryPoints : public CommandTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        write_text(folder / "other/a.conf", "other a");
        write_text(folder / "new/c.conf", "c");
        // The command line reads config.json as the window keeps it.
        keep_config_on_disk();
        AppStateBorrow(context.state)->hotkey_registration.owners[default_hotkey] = SetRef{1, 2};
        activate(3);
    }

    const EntryPoint& entry() const { return GetParam().entry; }
    Situation situation() const { return GetParam().situation.situation; }
    bool about_edits() const {
        return situation() == Situation::EditsKept || situation() == Situation::EditsDropped ||
               situation() == Situation::EditsCancelled;
    }

    // What the user does before the command: nothing is locked or switched yet.
    void prepare() {
        AppStateBorrow(context.state)->selected_set = entry().entry == Entry::WindowActivate ? 2 : 3;
        if (entry().entry != Entry::SaveLiveSetDialog) return;
        emit window().edit_set();
        run_posted_work();
        pickers.pick_next({folder / "other/a.conf"});
        emit window().choose_row_file(0);
        run_posted_work();
    }

    // The answers, given before the command: Yes to its own question, the situation's answer to the
    // edit question, No to the offer of administrator rights.
    void script_answers() {
        if (entry().confirms) boxes.answer_next(BoxAnswer::Yes);
        switch (situation()) {
            case Situation::EditsKept: boxes.answer_next(BoxAnswer::Yes); break;
            case Situation::EditsDropped: boxes.answer_next(BoxAnswer::No); break;
            case Situation::EditsCancelled: boxes.answer_next(BoxAnswer::Cancel); break;
            case Situation::AccessDenied: boxes.answer_next(BoxAnswer::No); break;
            case Situation::AnotherSwitchRuns:
            case Situation::AnotherSwitchInTargetFolder:
            case Situation::DataFolderNotWritable:
            case Situation::StateNotSaved: break;
        }
    }

    // The command as the user gives it; the command line's exit code.
    std::optional<int> give() {
        std::optional<int> exit_code;
        switch (entry().entry) {
            case Entry::TrayMenu: on_menu_event(context, activate_item_id(SetRef{1, 2})); break;
            case Entry::Hotkey: on_hotkey_event(context, default_hotkey, HotkeyState::Pressed); break;
            case Entry::WindowActivate: emit window().activate_set(); break;
            case Entry::CommandLine:
                exit_code = run_command_line(core, boxes, elevated_runner,
                                             {"--activate-id", "1", "2", "--data-dir", core.data_folder.string()},
                                             "quendrel");
                break;
            case Entry::RemoveOriginal: emit window().remove_original_file(0); break;
            case Entry::ReassignOnLiveSet:
                pickers.pick_next({folder / "other/a.conf"});
                emit window().reassign_set_version(0);
                break;
            case Entry::DeleteLiveSet: emit window().set_menu_action(1); break;
            case Entry::DeleteProgram: emit window().program_menu_action(1); break;
            case Entry::SaveLiveSetDialog: emit window().save_set_dialog("Night"); break;
            case Entry::AddOriginal:
                pickers.pick_next({folder / "new/c.conf"});
                emit window().add_original_file();
                break;
        }
        run_posted_work();
        return exit_code;
    }

    std::vector<Question> expected_questions() const {
        std::vector<Question> expected;
        if (entry().confirms) expected.push_back(Question::Confirm);
        if (about_edits()) expected.push_back(Question::Edits);
        if (situation() == Situation::AccessDenied && entry().offers_elevated)
            expected.push_back(Question::ElevatedOffer);
        return expected;
    }

    std::vector<ScriptedMessageBoxes::Shown> questions_asked() const {
        std::vector<ScriptedMessageBoxes::Shown> asked;
        std::ranges::copy_if(shown(), std::back_inserter(asked),
                             [](const auto& box) { return box.buttons != BoxButtons::Ok; });
        return asked;
    }

    std::vector<ScriptedMessageBoxes::Shown> messages_shown() const {
        std::vector<ScriptedMessageBoxes::Shown> messages;
        std::ranges::copy_if(shown(), std::back_inserter(messages),
                             [](const auto& box) { return box.buttons == BoxButtons::Ok; });
        return messages;
    }

    State state_on_disk() {
        auto loaded = load_state(core);
        EXPECT_TRUE(loaded);
        return loaded ? loaded.value().state : State{};
    }
    std::string state_file() const { return read_text(core.data_folder / "state.json"); }
    std::filesystem::path journal_temporary_file() const {
        return core.data_folder / ("switch-journal.json." + std::to_string(current_process_id()) + ".tmp");
    }
    AppStatus status() { return AppStateBorrow(context.state)->status; }

    std::vector<std::vector<std::string>> elevated_runs;
    ElevatedRunner elevated_runner{[](UiLanguage) { return std::optional<std::string>(); },
                                   [this](UiLanguage, const std::vector<std::string>& arguments) {
                                       elevated_runs.push_back(arguments);
                                       return ElevatedOutcome{};
                                   }};
};

TEST_P(EntryPoints, MeetTheSituationAsTheUserExpects) {
    // Edited while another switch runs as well: a command that asked before it held the lock would ask.
    if (about_edits() || situation() == Situation::AnotherSwitchRuns) write_text(folder / "live/a.conf", "edited a");
    prepare();
    const auto before = snapshot_all();
    const std::string config_before = saved_config();
    const std::string state_before = state_file();
    const AppStatus status_before = status();
    boxes.shown.clear();
    script_answers();

    std::optional<int> exit_code;
    {
        FaultScope ops(faulty_files);
        std::optional<SwitchSession> other_switch;
        // It lets go long after the window's wait: a command that waited for it longer would go through.
        std::optional<testing::HeldElsewhere> other_data_folders_switch;
        switch (situation()) {
            case Situation::AnotherSwitchRuns: other_switch.emplace(SwitchSession::open(core).value()); break;
            case Situation::AnotherSwitchInTargetFolder:
                other_data_folders_switch.emplace(folder / "live/.quendrel/switch.lock", std::chrono::seconds(20));
                break;
            case Situation::AccessDenied:
                ops->fail_matching(testing::FileOp::Exchange, folder / "live/.quendrel/a.conf.new", EACCES);
                break;
            case Situation::DataFolderNotWritable:
                for (const auto op : {testing::FileOp::WriteFile, testing::FileOp::WriteUnflushedFile})
                    ops->fail_matching(op, journal_temporary_file(), EACCES);
                break;
            case Situation::StateNotSaved:
                ops->fail_matching(testing::FileOp::Rename,
                                   core.data_folder / ("state.json." + std::to_string(current_process_id()) + ".tmp"),
                                   EIO);
                break;
            default: break;
        }
        exit_code = give();
    }

    // The questions, in order, with the edit question naming the edited file and its set's version.
    const auto asked = questions_asked();
    std::vector<Question> kinds;
    std::ranges::transform(asked, std::back_inserter(kinds), kind_of);
    EXPECT_EQ(kinds, expected_questions());
    for (const auto& question : asked) {
        if (kind_of(question) == Question::Edits) {
            EXPECT_TRUE(question.text.starts_with("The following files were modified since the active config set "
                                                  "copied them:\n\n\u2022 a.conf  \u2192  a.conf\n\n"))
                << question.text;
        }
    }
    EXPECT_TRUE(elevated_runs.empty());

    const auto messages = messages_shown();
    const bool nothing_changes = situation() == Situation::EditsCancelled ||
                                 situation() == Situation::AnotherSwitchRuns ||
                                 situation() == Situation::AnotherSwitchInTargetFolder ||
                                 situation() == Situation::AccessDenied ||
                                 situation() == Situation::DataFolderNotWritable;
    if (nothing_changes) {
        EXPECT_EQ(snapshot_all(), before);
        EXPECT_EQ(saved_config(), config_before);
        EXPECT_EQ(state_file(), state_before);
        EXPECT_FALSE(std::filesystem::exists(core.data_folder / "switch-journal.json"));
        if (exit_code) {
            EXPECT_EQ(*exit_code, 1);
        }
    }
    switch (situation()) {
        case Situation::EditsKept:
        case Situation::EditsDropped: {
            EXPECT_EQ(read_text(folder / "live/a.conf"), entry().live_a);
            EXPECT_EQ(read_text(folder / "night/a.conf"),
                      situation() == Situation::EditsKept ? "edited a" : "night a");
            const State now = state_on_disk();
            EXPECT_EQ(now.active.contains(1), entry().night_live);
            if (exit_code) {
                EXPECT_EQ(*exit_code, 0);
            } else {
                EXPECT_EQ(status(), AppStatus::success(entry().status)) << status().text;
                EXPECT_EQ(held_state(), now);
            }
            EXPECT_TRUE(messages.empty()) << messages.front().text;
            break;
        }
        case Situation::EditsCancelled:
            // Cancel is the user's own: nothing to tell but that, where no window shows it.
            if (exit_code) {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_EQ(messages[0].text, "Cancelled.");
            } else {
                EXPECT_TRUE(messages.empty()) << messages.front().text;
                EXPECT_EQ(status(), status_before);
            }
            break;
        case Situation::AnotherSwitchRuns:
        case Situation::AnotherSwitchInTargetFolder:
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].level, BoxLevel::Error);
            EXPECT_EQ(messages[0].text, "Another switch is still running.");
            break;
        case Situation::AccessDenied:
            if (entry().offers_elevated) {
                ASSERT_FALSE(asked.empty());
                EXPECT_TRUE(asked.back().text.starts_with((folder / "live/a.conf").string() + ": Access denied"))
                    << asked.back().text;
                EXPECT_TRUE(messages.empty()) << messages.front().text;
            } else {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_EQ(messages[0].level, BoxLevel::Error);
                EXPECT_NE(messages[0].text.find((folder / "live/a.conf").string() + ": Access denied"),
                          std::string::npos)
                    << messages[0].text;
            }
            break;
        case Situation::DataFolderNotWritable:
            // The user's own folder: no administrator is needed, and none is offered.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].level, BoxLevel::Error);
            EXPECT_NE(messages[0].text.find("The data folder " + core.data_folder.string() + " is not writable: access to " +
                                            (core.data_folder / "switch-journal.json").string() + " was denied."),
                      std::string::npos)
                << messages[0].text;
            break;
        case Situation::StateNotSaved:
            // The files changed; state.json could not say so, and the user is told.
            EXPECT_EQ(read_text(folder / "live/a.conf"), entry().live_a);
            EXPECT_EQ(state_file(), state_before);
            ASSERT_EQ(messages.size(), 1u);
            if (exit_code) {
                EXPECT_EQ(*exit_code, 1);
                EXPECT_TRUE(messages[0].text.starts_with("Could not save state: ")) << messages[0].text;
            } else {
                // The status says what failed; the box says it after the change's own notes.
                EXPECT_FALSE(status().ok);
                EXPECT_TRUE(status().text.starts_with("Could not save state: ")) << status().text;
                EXPECT_EQ(messages[0].level, BoxLevel::Warning);
                EXPECT_TRUE(messages[0].text.ends_with(status().text)) << messages[0].text;
            }
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EntryPoints, ::testing::ValuesIn(rows()), [](const auto& info) {
    return std::string(info.param.entry.name) + "__" + info.param.situation.name;
});

}  // namespace
}  // namespace quendrel
