#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <atomic>
#include <future>
#include <thread>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "app/elevated_retry.h"
#include "model/state_json.h"
#include "paths/managed_folder.h"
#include "platform/core_context.h"
#include "switcher/elevated_journal.h"
#include "base/ui_language.h"
#include "platform/fake/fake_termination.h"
#include "platform/fake/faulty_file_ops.h"
#include "platform/file_lock.h"
#include "platform/instance_events.h"
#include "platform/process.h"
#include "platform/runtime_folder.h"
#include "platform/scripted_message_boxes.h"
#include "support/case_name.h"
#include "support/running_threads.h"
#include "support/temp_folder.h"
#include "switcher/tree_snapshot.h"

namespace quendrel {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;

// One data folder and one runtime folder for the whole process; every test starts them afresh.
struct World {
    TempFolder data;
    TempFolder runtime;
    TempFolder files;
    std::unique_ptr<InstanceEventListener> listener;
    std::atomic<int> reloads{0};

    World() {
        // No display: the boxes are the scripted ones, and nothing may open a window.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QUENDREL_BOX_ANSWER");
    }

    // The user's folders, with the runtime folder the listener uses.
    UserFolders folders() const {
        UserFolders user = user_folders_from_environment();
        user.variables.insert_or_assign("XDG_RUNTIME_DIR", runtime.path().string());
        return user;
    }

    // Counts the reloads signalled, on a thread of its own from the first call on.
    void listen() {
        if (listener) return;
        const auto folder = runtime_folder(UiLanguage::English, folders()).value();
        listener = std::move(InstanceEventListener::start(folder, [this](InstanceEvent event) {
                                 if (event == InstanceEvent::Reload) ++reloads;
                             }).value());
    }
};

World& world() {
    static World instance;
    return instance;
}

std::string config_json(const std::filesystem::path& live, const std::filesystem::path& version) {
    return R"({"version": 2, "next_id": 6, "programs": [
  {"id": 1, "name": "Ärger", "targets": [{"id": 2, "path": ")" + live.string() + R"(", "kind": "file"}],
   "sets": [{"id": 3, "name": "Default"},
            {"id": 4, "name": "Schnell", "files": [{"target": 2, "path": ")" + version.string() + R"("}]}]},
  {"id": 5, "name": "ärger", "targets": [], "sets": [{"id": 6, "name": "Default"}]}]})";
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        start_afresh();
        world().listen();
        world().reloads = 0;
    }

    static void start_afresh() {
        for (const char* name : {"config.json", "state.json", "switch-journal.json", "switch-journal.placed.json"})
            std::filesystem::remove(data() / name);
        write_text(live(), "original\n");
        write_text(version(), "fast\n");
        write_text(data() / "config.json", config_json(live(), version()));
    }

    static std::filesystem::path data() { return world().data.path(); }
    static std::filesystem::path live() { return world().files / "live.ini"; }
    static std::filesystem::path version() { return world().files / "fast.ini"; }

    int run(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", data().string()});
        const CoreContext core{system_clock(), faulty_files, testing::unrequested_termination(), data(),
                               std::make_unique<TextLanguage>(UiLanguage::English), {}, world().folders()};
        return run_command_line(core, boxes, elevated_runner, args, "quendrel");
    }

    // What the command line does on disk goes through a door that a test arms for a scope (FaultScope).
    std::unique_ptr<FileOps> real_files = make_system_file_ops();
    testing::FaultyFileOps faulty_files{*real_files};

    static bool reload_signalled() {
        for (int i = 0; i < 500 && world().reloads == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return world().reloads > 0;
    }

    ScriptedMessageBoxes boxes;
    // The retry is offered here whatever the machine: what the program's install allows is tested on
    // its own.
    ElevatedRunner elevated_runner{[](UiLanguage) { return std::optional<std::string>(); }, run_elevated_and_read};
};

TEST_F(CommandLine, SwitchesByNamesInAnyCaseAndNeverWritesTheConfiguration) {
    const std::string config_before = read_text(data() / "config.json");
    EXPECT_EQ(run({"--activate", "\u00c4RGER", "schnell"}), 0);
    EXPECT_EQ(read_text(live()), "fast\n");
    EXPECT_NE(read_text(data() / "state.json").find("\"1\": 4"), std::string::npos);
    EXPECT_EQ(read_text(data() / "config.json"), config_before);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(reload_signalled());
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

class CommandLineFailure : public CommandLine, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CommandLineFailure, ShowsTheErrorSignalsReloadAndExitsWithOne) {
    EXPECT_EQ(run(GetParam().args), 1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].level, BoxLevel::Error);
    EXPECT_EQ(boxes.shown[0].text, GetParam().message);
    EXPECT_EQ(read_text(live()), "original\n");
    EXPECT_TRUE(reload_signalled());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineFailure,
    ::testing::Values(
        FailureCase{"unknown_program", {"--activate", "Nope", "Default"}, "Program \u201cNope\u201d not found."},
        FailureCase{"unknown_set", {"--activate", "\u00e4rger", "Langsam"},
                    "Config set \u201cLangsam\u201d not found in \u201c\u00c4rger\u201d."},
        FailureCase{"set_of_another_program", {"--activate-id", "5", "4"},
                    "Config set \u201c4\u201d not found in \u201c\u00e4rger\u201d."},
        FailureCase{"id_out_of_range", {"--activate-id", "4294967297", "4"},
                    "Program \u201c4294967297\u201d not found."}),
    testing::case_name);

TEST_F(CommandLine, IdsAcceptAPlusAndLeadingZeros) {
    EXPECT_EQ(run({"--activate-id", "+1", "004"}), 0);
    EXPECT_EQ(read_text(live()), "fast\n");
}

TEST_F(CommandLine, UsageShowsTheTextAndExitsWithTwo) {
    const CoreContext core{system_clock(), *real_files, testing::unrequested_termination(), data(),
                           std::make_unique<TextLanguage>(UiLanguage::English), {}, world().folders()};
    EXPECT_EQ(run_command_line(core, boxes, elevated_runner, {"--activate", "\u00c4rger"}, "quendrel"), 2);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].level, BoxLevel::Information);
    EXPECT_TRUE(boxes.shown[0].text.starts_with("Usage:\nquendrel "));
}

TEST_F(CommandLine, CorruptedConfigurationIsReportedNotHidden) {
    write_text(data() / "config.json", "{ broken");
    EXPECT_EQ(run({"--activate", "\u00c4rger", "Schnell"}), 1);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].level, BoxLevel::Warning);
    EXPECT_NE(boxes.shown[0].text.find("was corrupted"), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(boxes.shown[1].text, "Program \u201c\u00c4rger\u201d not found.");
}

// config.json may be written by hand: a target or a version inside a managed folder (here the backup
// of another program's original) is refused as the window refuses it, with nothing switched.
TEST_F(CommandLine, ATargetOrVersionInsideAManagedFolderIsRefused) {
    ASSERT_EQ(run({"--activate-id", "1", "4"}), 0);
    const std::string backup = managed_path(live().string(), backup_suffix).string();
    ASSERT_EQ(read_text(backup), "original\n");
    const std::string other = (world().files / "other.ini").string();
    write_text(other, "other\n");
    const struct {
        const char* name;
        std::string target;
        std::string version;
    } cases[] = {{"a target", backup, other}, {"a version", other, backup}};
    for (const auto& c : cases) {
        write_text(data() / "config.json", R"({"version": 2, "next_id": 9, "programs": [
  {"id": 1, "name": "\u00c4rger", "targets": [{"id": 2, "path": ")" + live().string() + R"(", "kind": "file"}],
   "sets": [{"id": 3, "name": "Default"}, {"id": 4, "name": "Schnell", "files": [{"target": 2, "path": ")" +
                                                   version().string() + R"("}]}]},
  {"id": 5, "name": "Other", "targets": [{"id": 6, "path": ")" + c.target + R"(", "kind": "file"}],
   "sets": [{"id": 7, "name": "Default"}, {"id": 8, "name": "B", "files": [{"target": 6, "path": ")" +
                                                   c.version + R"("}]}]}]})");
        boxes.shown.clear();
        const auto tree = testing::snapshot(world().files.path());
        EXPECT_EQ(run({"--activate-id", "5", "8"}), 1) << c.name;
        ASSERT_FALSE(boxes.shown.empty()) << c.name;
        const std::string& refusal = boxes.shown.back().text;
        EXPECT_TRUE(refusal.starts_with("The files of \u201cOther\u201d are not switched until ")) << refusal;
        EXPECT_NE(refusal.find("The path " + backup + " of \u201cOther\u201d lies inside a .quendrel folder."),
                  std::string::npos)
            << refusal;
        EXPECT_EQ(testing::snapshot(world().files.path()), tree) << c.name;
    }
}

// Fast is active and its live file was edited; the command asks for Default without the question.
TEST_F(CommandLine, SkippingEditsSwitchesWithoutAskingAndDropsThem) {
    ASSERT_EQ(run({"--activate-id", "1", "4"}), 0);
    write_text(live(), "edited\n");
    EXPECT_EQ(run({"--activate", "\u00e4rger", "default", "--skip-edits"}), 0);
    EXPECT_EQ(std::ranges::count(boxes.shown, BoxButtons::YesNoCancel, &ScriptedMessageBoxes::Shown::buttons), 0);
    EXPECT_EQ(read_text(live()), "original\n");
    EXPECT_EQ(read_text(version()), "fast\n");
}

// The set that is active is applied again after its live file was edited, and Yes keeps the edits:
// the copy staged before the answer is stale and must not become live.
TEST_F(CommandLine, YesBeforeReapplyingPutsTheCopiedBackEditsInPlace) {
    ASSERT_EQ(run({"--activate-id", "1", "4"}), 0);
    write_text(live(), "edited\n");
    boxes.answer_next(BoxAnswer::Yes);
    EXPECT_EQ(run({"--activate-id", "1", "4"}), 0);
    EXPECT_EQ(read_text(version()), "edited\n");
    EXPECT_EQ(read_text(live()), "edited\n");
    boxes.shown.clear();
    EXPECT_EQ(run({"--activate-id", "1", "3"}), 0);
    EXPECT_TRUE(boxes.shown.empty()) << "the edits counted as unsaved";
    EXPECT_EQ(read_text(live()), "original\n");
}

// Yes when the set's own file was edited too: the edit goes into the set, and what the set's file held
// is kept beside it, which a warning says.
TEST_F(CommandLine, YesKeepsASetFileEditedSinceItWasAppliedAndSaysWhere) {
    ASSERT_EQ(run({"--activate-id", "1", "4"}), 0);
    write_text(live(), "edited\n");
    write_text(version(), "fast, edited in the set\n");
    boxes.answer_next(BoxAnswer::Yes);
    EXPECT_EQ(run({"--activate-id", "1", "3"}), 0);
    const std::filesystem::path kept = version().string() + ".kept";
    EXPECT_EQ(read_text(version()), "edited\n");
    EXPECT_EQ(read_text(kept), "fast, edited in the set\n");
    EXPECT_EQ(read_text(live()), "original\n");
    const auto warning = std::ranges::find_if(boxes.shown, [](const ScriptedMessageBoxes::Shown& shown) {
        return shown.level == BoxLevel::Warning && shown.buttons == BoxButtons::Ok;
    });
    ASSERT_NE(warning, boxes.shown.end());
    EXPECT_EQ(warning->text, "The set's file " + version().string() + " had been changed since it was applied; it "
                             "was kept as " + kept.string() + " before the edits were copied back.");
    std::filesystem::remove(kept);
}

// Yes where the set's file lies on a file system that cannot swap two entries in one step: the set's
// file would lose its name for a moment, so nothing is copied back and nothing switched, and the
// message says why.
TEST_F(CommandLine, YesWhereTheSetsFileCannotBeSwappedSaysWhyAndChangesNothing) {
    ASSERT_EQ(run({"--activate-id", "1", "4"}), 0);
    write_text(live(), "edited\n");
    boxes.answer_next(BoxAnswer::Yes);
    testing::FaultScope ops(faulty_files);
    const std::string helper = helper_file_name(version().filename().string(),
                                                "bv-takeover-new-" + std::to_string(current_process_id()));
    ops->fail_matching(testing::FileOp::Exchange, version().parent_path() / helper, EINVAL);
    EXPECT_EQ(run({"--activate-id", "1", "3"}), 1);
    EXPECT_EQ(boxes.shown.back().text, "Failed to copy back to " + version().string() +
                                           ": This file system cannot swap two entries in one step, and the set's "
                                           "file would lose its name in between.");
    EXPECT_EQ(read_text(version()), "fast\n");
    EXPECT_EQ(read_text(live()), "edited\n");
    EXPECT_FALSE(std::filesystem::exists(version().parent_path() / helper));
}

// A live file the edit check cannot read may hold an edit: it is asked about, and with no answer (no
// display) nothing is switched.
TEST_F(CommandLine, AnUnreadableLiveFileIsAskedAboutAndUnansweredNothingIsSwitched) {
    ASSERT_EQ(run({"--activate-id", "1", "4"}), 0);
    std::filesystem::remove(data() / "fingerprints.cache");  // no record vouches for it unread
    testing::FaultScope ops(faulty_files);
    ops->fail_matching(testing::FileOp::ReadBlocks, live(), EACCES);
    EXPECT_EQ(run({"--activate-id", "1", "3"}), 1);
    EXPECT_EQ(std::ranges::count(boxes.shown, BoxButtons::YesNoCancel, &ScriptedMessageBoxes::Shown::buttons), 1);
    EXPECT_EQ(boxes.shown.back().text, "Cancelled.");
    EXPECT_EQ(read_text(live()), "fast\n");
    EXPECT_EQ(read_text(version()), "fast\n");
}

// What state.json may hold while the set is live, from what it held then (`now`), while the Default
// set was live before (`before`) and while the set was (`during`); none: it is gone.
using StateBytes = std::optional<std::string> (*)(const std::string& now, const std::string& before,
                                                   const std::string& during);

struct StaleStateCase {
    const char* name;
    StateBytes state;
    bool original_exists = true;
    // The originals came back, then the original was edited in place, before state.json went wrong.
    bool back_to_default_first = false;
    const char* edit = nullptr;
    std::vector<std::string> extra = {};
    std::optional<BoxAnswer> answer = std::nullopt;  // to the edit question, when one is expected
};

class CommandLineStaleState : public CommandLine, public ::testing::WithParamInterface<StaleStateCase> {
protected:
    // The files that hold exactly `content`, by their paths below the files' folder.
    static std::vector<std::string> holding(const std::string& content) {
        std::vector<std::string> found;
        for (const auto& [path, entry] : testing::snapshot(world().files.path())) {
            if (entry.starts_with("file ") && entry.ends_with(" " + content)) found.push_back(path);
        }
        return found;
    }
    static std::optional<State> saved_state() {
        auto parsed = parse_state(read_text(data() / "state.json"));
        return parsed ? std::optional(parsed.value()) : std::nullopt;
    }
};

// Whatever state.json says, the Default set gives back the original, and what was live is never lost.
TEST_P(CommandLineStaleState, DefaultGivesTheOriginalBack) {
    const StaleStateCase& c = GetParam();
    if (!c.original_exists) std::filesystem::remove(live());
    ASSERT_EQ(run({"--activate-id", "1", "3"}), 0);
    const std::string before = read_text(data() / "state.json");
    ASSERT_EQ(run({"--activate-id", "1", "4"}), 0);
    const std::string during = read_text(data() / "state.json");
    if (c.back_to_default_first) {
        ASSERT_EQ(run({"--activate-id", "1", "3"}), 0);
    }
    if (c.edit) write_text(live(), c.edit);
    if (const auto bytes = c.state(read_text(data() / "state.json"), before, during)) {
        write_text(data() / "state.json", *bytes);
    } else {
        std::filesystem::remove(data() / "state.json");
    }
    if (c.answer) boxes.answer_next(*c.answer);
    boxes.shown.clear();

    std::vector<std::string> args = {"--activate", "\u00e4rger", "default"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(run(args), 0);
    EXPECT_EQ(std::ranges::count(boxes.shown, BoxLevel::Error, &ScriptedMessageBoxes::Shown::level), 0);
    EXPECT_EQ(std::ranges::count(boxes.shown, BoxButtons::YesNoCancel, &ScriptedMessageBoxes::Shown::buttons),
              c.answer ? 1 : 0);
    if (c.original_exists) {
        EXPECT_EQ(read_text(live()), "original\n");
    } else {
        EXPECT_FALSE(std::filesystem::exists(live()));
    }
    // The set's version is in the set's file alone; an edited original is kept.
    EXPECT_EQ(holding("fast\n"), std::vector<std::string>{"fast.ini"});
    if (c.edit) {
        EXPECT_EQ(holding(c.edit).size(), 1u) << "the edited original is lost";
    }
    const auto state = saved_state();
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->active.empty());
    EXPECT_TRUE(state->applied.empty());

    // From here on every switch works as it should.
    EXPECT_EQ(run({"--activate-id", "1", "4", "--skip-edits"}), 0);
    EXPECT_EQ(read_text(live()), "fast\n");
    EXPECT_EQ(run({"--activate-id", "1", "3", "--skip-edits"}), 0);
    if (c.original_exists) {
        EXPECT_EQ(read_text(live()), "original\n");
    } else {
        EXPECT_FALSE(std::filesystem::exists(live()));
    }
}

std::optional<std::string> cut_short(const std::string& now, const std::string&, const std::string&) {
    return now.substr(0, now.size() / 2);
}
std::optional<std::string> gone(const std::string&, const std::string&, const std::string&) { return std::nullopt; }
std::optional<std::string> zero_filled(const std::string& now, const std::string&, const std::string&) {
    return std::string(now.size(), '\0');
}
std::optional<std::string> another_programs(const std::string&, const std::string&, const std::string&) {
    return R"({"geometry": {"x": 10, "y": 20}, "recent": ["/tmp/a.txt"]})";
}
std::optional<std::string> older_copy(const std::string&, const std::string& before, const std::string&) {
    return before;
}
std::optional<std::string> naming_the_set(const std::string&, const std::string&, const std::string& during) {
    return during;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineStaleState,
    ::testing::Values(StaleStateCase{"cut_short", cut_short}, StaleStateCase{"missing", gone},
                      StaleStateCase{"zero_filled", zero_filled},
                      StaleStateCase{"another_programs_json", another_programs},
                      StaleStateCase{"older_copy", older_copy},
                      StaleStateCase{"naming_the_set_over_the_edited_original", naming_the_set, true, true,
                                     "original, edited\n", {"--skip-edits"}},
                      StaleStateCase{"naming_the_set_over_the_edited_original_answered_no", naming_the_set, true,
                                     true, "original, edited\n", {}, BoxAnswer::No},
                      StaleStateCase{"naming_the_set_where_no_original_was", naming_the_set, false, true}),
    testing::case_name);

// What state.json and the data folder's fingerprint records say when an edit of the live file is
// answered Yes while Schnell is live: what the switches wrote, or what a backup taken while Langsam was
// live puts back, both files of it or state.json alone. Then the edit question names Langsam's file.
enum class DataFiles { AsWritten, BothFromBackup, StateFromBackup };

struct CopyBackCase {
    const char* name;
    DataFiles data_files;
    bool saved_anew;   // the edit is saved as a new file renamed over the live one, not in place
    bool kept;         // the set's file the edit goes into is kept beside it first
};

class CommandLineCopyBack : public CommandLine, public ::testing::WithParamInterface<CopyBackCase> {
protected:
    static std::filesystem::path slow() { return world().files / "slow.ini"; }

    // Game (1) with its live file (2) and the sets Default (3), Schnell (4) and Langsam (7).
    static void with_two_sets() {
        write_text(slow(), "slow\n");
        write_text(data() / "config.json", R"({"version": 2, "next_id": 7, "programs": [
  {"id": 1, "name": "Game", "targets": [{"id": 2, "path": ")" + live().string() + R"(", "kind": "file"}],
   "sets": [{"id": 3, "name": "Default"},
            {"id": 4, "name": "Schnell", "files": [{"target": 2, "path": ")" + version().string() + R"("}]},
            {"id": 7, "name": "Langsam", "files": [{"target": 2, "path": ")" + slow().string() + R"("}]}]}]})");
    }

    // The files below the files' folder that hold exactly `content`.
    static std::vector<std::string> holding(const std::string& content) {
        std::vector<std::string> found;
        for (const auto& [path, entry] : testing::snapshot(world().files.path())) {
            if (entry.starts_with("file ") && entry.ends_with(" " + content)) found.push_back(path);
        }
        return found;
    }

    // The entries kept beside the sets' files.
    static std::vector<std::filesystem::path> kept() {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(world().files.path())) {
            if (entry.path().filename().string().find(".kept") != std::string::npos) found.push_back(entry.path());
        }
        return found;
    }
};

// Yes copies the edit into the set's file the question names, which need not be the one the live file
// came from: what that file held is kept beside it, with a warning that says where, unless the live
// file is still the very copy a switch made of that file. No other set's version is ever lost.
TEST_P(CommandLineCopyBack, YesLosesNoSetsVersion) {
    const CopyBackCase& c = GetParam();
    with_two_sets();
    ASSERT_EQ(run({"--activate-id", "1", "7"}), 0);
    const std::string state_then = read_text(data() / "state.json");
    const std::string records_then = read_text(data() / "fingerprints.cache");
    ASSERT_EQ(run({"--activate-id", "1", "4"}), 0);
    if (c.data_files != DataFiles::AsWritten) write_text(data() / "state.json", state_then);
    if (c.data_files == DataFiles::BothFromBackup) write_text(data() / "fingerprints.cache", records_then);
    const std::string edit = "fast\nedited\n";
    if (c.saved_anew) {
        testing::save_by_rename(live(), edit);
    } else {
        write_text(live(), edit);
    }
    boxes.answer_next(BoxAnswer::Yes);
    boxes.shown.clear();
    EXPECT_EQ(run({"--activate-id", "1", "3"}), 0);

    const auto question = std::ranges::find(boxes.shown, BoxButtons::YesNoCancel, &ScriptedMessageBoxes::Shown::buttons);
    ASSERT_NE(question, boxes.shown.end());
    const std::filesystem::path named = c.data_files == DataFiles::AsWritten ? version() : slow();
    EXPECT_NE(question->text.find("live.ini  \u2192  " + named.filename().string()), std::string::npos) << question->text;
    EXPECT_EQ(read_text(named), edit);
    EXPECT_EQ(read_text(live()), "original\n");
    // Schnell's version gives way to its edit only where the edit is shown to be one of it.
    EXPECT_FALSE(holding("slow\n").empty()) << "Langsam's version is lost";
    if (named != version() || c.kept) {
        EXPECT_FALSE(holding("fast\n").empty()) << "Schnell's version is lost";
    }
    const auto kept_now = kept();
    EXPECT_EQ(kept_now.size(), c.kept ? 1u : 0u);
    for (const std::filesystem::path& entry : kept_now) {
        const bool told = std::ranges::any_of(boxes.shown, [&](const ScriptedMessageBoxes::Shown& shown) {
            return shown.level == BoxLevel::Warning && shown.text.find(entry.string()) != std::string::npos;
        });
        EXPECT_TRUE(told) << entry << " is kept, and no warning says so";
        std::filesystem::remove(entry);
    }
    std::filesystem::remove(slow());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineCopyBack,
    ::testing::Values(CopyBackCase{"edited_in_place", DataFiles::AsWritten, false, false},
                      CopyBackCase{"saved_anew", DataFiles::AsWritten, true, true},
                      CopyBackCase{"data_folder_restored_from_backup", DataFiles::BothFromBackup, false, true},
                      CopyBackCase{"state_restored_from_backup", DataFiles::StateFromBackup, false, true},
                      CopyBackCase{"state_restored_and_saved_anew", DataFiles::StateFromBackup, true, true}),
    testing::case_name);

struct CommandLineDeniedCase {
    const char* name;
    std::vector<std::string> extra;
    BoxAnswer answer;
    ElevatedOutcome elevated_outcome;
    int exit_code;
    bool elevated_run_expected;
    std::vector<ScriptedMessageBoxes::Shown> after_question;  // what the run shows after the question
    std::optional<std::string> refusal = std::nullopt;        // why no retry is offered
};

class CommandLineAccessDenied : public CommandLine, public ::testing::WithParamInterface<CommandLineDeniedCase> {};

TEST_P(CommandLineAccessDenied, OffersTheElevatedRunAndShowsItsOutcomeAsItsOwn) {
    const CommandLineDeniedCase& c = GetParam();
    std::vector<std::vector<std::string>> runs;
    elevated_runner.run = [&](UiLanguage, const std::vector<std::string>& arguments) {
        runs.push_back(arguments);
        return c.elevated_outcome;
    };
    elevated_runner.refusal = [&](UiLanguage) { return c.refusal; };
    testing::FaultScope ops(faulty_files);
    ops->fail_matching(testing::FileOp::Exchange, managed_path(live(), new_suffix), EACCES);
    boxes.answer_next(c.answer);
    std::vector<std::string> args = {"--activate", "\u00e4rger", "schnell"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(run(args), c.exit_code);

    EXPECT_EQ(read_text(live()), "original\n");
    if (c.elevated_run_expected) {
        ASSERT_EQ(runs.size(), 1u);
        const std::vector<std::string> fixed(runs[0].begin(), runs[0].begin() + 7);
        EXPECT_EQ(fixed, (std::vector<std::string>{"--activate-id", "1", "4", "--data-dir", data().string(),
                                                   "--skip-edits", "--elevated"}));
        // The session's own folders go along, each as one argument.
        const std::string runtime = "XDG_RUNTIME_DIR=" + world().runtime.path().string();
        EXPECT_NE(std::ranges::search(runs[0], std::vector<std::string>{"--session", runtime}).begin(), runs[0].end());
        EXPECT_NE(std::ranges::find(runs[0], "HOME=" + std::string(std::getenv("HOME"))), runs[0].end());
    } else {
        EXPECT_TRUE(runs.empty());
    }
    ASSERT_FALSE(boxes.shown.empty());
    const ScriptedMessageBoxes::Shown& first = boxes.shown.front();
    if (c.refusal) {
        // The access-denied message, and in the question's place why there is none.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(first.level, BoxLevel::Error);
        EXPECT_TRUE(first.text.starts_with(live().string() + ": Access denied")) << first.text;
        EXPECT_TRUE(first.text.ends_with("\n\n" + *c.refusal)) << first.text;
    } else {
        EXPECT_EQ(first.buttons, BoxButtons::YesNo);
        EXPECT_TRUE(first.text.ends_with("\n\nRetry with administrator privileges?")) << first.text;
        const std::vector<ScriptedMessageBoxes::Shown> after(boxes.shown.begin() + 1, boxes.shown.end());
        ASSERT_EQ(after.size(), c.after_question.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].level, c.after_question[i].level) << i;
            EXPECT_EQ(after[i].text, c.after_question[i].text) << i;
        }
    }
    EXPECT_TRUE(reload_signalled());
}

ScriptedMessageBoxes::Shown box(BoxLevel level, std::string text) {
    return {level, BoxButtons::Ok, std::move(text), false};
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineAccessDenied,
    ::testing::Values(
        CommandLineDeniedCase{"declined", {}, BoxAnswer::No, {}, 1, false, {}},
        CommandLineDeniedCase{"elevated_run_succeeds", {}, BoxAnswer::Yes, {true, 0, std::nullopt, {"created game.ini"}}, 0,
                              true, {box(BoxLevel::Warning, "created game.ini")}},
        CommandLineDeniedCase{"elevated_run_fails", {}, BoxAnswer::Yes, {true, 1, "Access denied: game.ini", {}}, 1, true,
                              {box(BoxLevel::Error, "Access denied: game.ini")}},
        // What settling an interrupted switch did is told even when the run then failed.
        CommandLineDeniedCase{"elevated_run_fails_after_settling_a_switch", {}, BoxAnswer::Yes,
                              {true, 1, "Access denied: game.ini", {"An interrupted switch was undone."}}, 1, true,
                              {box(BoxLevel::Warning, "An interrupted switch was undone."),
                               box(BoxLevel::Error, "Access denied: game.ini")}},
        CommandLineDeniedCase{"elevation_refused", {}, BoxAnswer::Yes, {false, 1, "refused", {}}, 1, true,
                              {box(BoxLevel::Error, "refused")}},
        CommandLineDeniedCase{"not_offered_for_a_program_others_can_change", {}, BoxAnswer::Yes, {}, 1, false, {},
                              "No retry with administrator privileges: not only the administrator can change /home/u."}),
    testing::case_name);

// The elevated run itself: no question, no second offer, and its outcome on stdout for its starter,
// typed as the desk typed it: a switch that could not be recorded is not one that did not happen.
TEST_F(CommandLine, AnElevatedRunHandsItsOutcomeBack) {
    struct Case {
        std::optional<testing::FileOp> failed;  // the step that fails, on the staged copy or state.json's
        int exit_code;
        DeskFailure kind;
        const char* live;
    };
    // The unrecorded switch last: what it leaves for the user's own run to settle keeps a later
    // elevated run out.
    const Case cases[] = {{testing::FileOp::Exchange, 1, DeskFailure::AccessDenied, "original\n"},
                          {std::nullopt, 0, DeskFailure::None, "fast\n"},
                          {testing::FileOp::Rename, 1, DeskFailure::SaveFailed, "fast\n"}};
    for (const Case& c : cases) {
        write_text(live(), "original\n");
        std::filesystem::remove(data() / "state.json");
        testing::FaultScope ops(faulty_files);
        if (c.failed == testing::FileOp::Exchange)
            ops->fail_matching(testing::FileOp::Exchange, managed_path(live(), new_suffix), EACCES);
        if (c.failed == testing::FileOp::Rename)
            ops->fail_matching(testing::FileOp::Rename,
                               data() / ("state.json." + std::to_string(current_process_id()) + ".tmp"), EIO);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(run({"--activate-id", "1", "4", "--skip-edits", "--elevated"}), c.exit_code);
        const std::string output = ::testing::internal::GetCapturedStdout();
        const ElevatedOutcome outcome = read_elevated_outcome(UiLanguage::English, ElevatedExit{c.exit_code, output});
        EXPECT_TRUE(outcome.ran) << output;
        EXPECT_EQ(outcome.exit_code, c.exit_code);
        EXPECT_EQ(outcome.kind(), c.kind) << output;
        EXPECT_EQ(outcome.error.has_value(), c.kind != DeskFailure::None) << output;
        EXPECT_EQ(read_text(live()), c.live);
        EXPECT_EQ(std::ranges::count(boxes.shown, BoxButtons::YesNo, &ScriptedMessageBoxes::Shown::buttons), 0);
    }
}

// An elevated run that settles what an earlier one left half done hands that back with its outcome,
// as notes to show: what it writes to stderr reaches nobody.
TEST_F(CommandLine, AnElevatedRunHandsBackWhatSettlingAnInterruptedSwitchDid) {
    // Its journal where the program keeps an elevated run's journal: in a folder of its own.
    const auto elevated_run = [&] {
        const std::filesystem::path journals = data() / elevated_journal_folder_name(1);
        std::filesystem::create_directory(journals);
        std::filesystem::permissions(journals, std::filesystem::perms::owner_all);
        const CoreContext core{
            .clock = system_clock(),
            .files = faulty_files,
            .termination = testing::unrequested_termination(),
            .data_folder = data(),
            .journal_folder = journals,
            .folders = world().folders()};
        ::testing::internal::CaptureStdout();
        const int code = run_command_line(
            core, boxes, elevated_runner,
            {"--activate-id", "1", "4", "--skip-edits", "--elevated", "--data-dir", data().string()}, "quendrel");
        return read_elevated_outcome(UiLanguage::English, ElevatedExit{code, ::testing::internal::GetCapturedStdout()});
    };
    const auto first_switch = [&] {
        start_afresh();
        std::filesystem::remove_all(live().parent_path() / ".quendrel");
    };
    // Where a whole first switch swaps the live file away.
    first_switch();
    std::size_t live_moved = 0;
    {
        testing::FaultScope ops(faulty_files);
        ASSERT_FALSE(elevated_run().error);
        const auto calls = ops->calls();
        const auto moved = std::ranges::find_if(calls, [&](const testing::FileOpCall& call) {
            return (call.op == testing::FileOp::Rename && call.path == live()) ||
                   (call.op == testing::FileOp::Exchange && call.path == managed_path(live(), new_suffix));
        });
        ASSERT_NE(moved, calls.end());
        live_moved = static_cast<std::size_t>(moved - calls.begin()) + 1;
    }
    // The same switch, cut off there by a power cut.
    first_switch();
    {
        testing::FaultScope ops(faulty_files);
        ops->cut_power_at(live_moved);
        ASSERT_TRUE(elevated_run().error);
    }
    const ElevatedOutcome settled = elevated_run();
    EXPECT_FALSE(settled.error) << settled.error.value_or("");
    ASSERT_FALSE(settled.notes.empty());
    EXPECT_TRUE(settled.notes.front().starts_with("An interrupted switch")) << settled.notes.front();
    EXPECT_EQ(read_text(live()), "fast\n");
}

// The command answers before the removal of the version it replaced is over: the removal, held at its
// first step, goes on in a child of its own, with the locks, after the command has returned; state.json
// names the switch already. A process that runs threads finishes the removal before it answers, so the
// test needs one that runs none: these tests start no listener (and each test runs in a process of its
// own under ctest).
class CommandLineAnswer : public CommandLine {
protected:
    void SetUp() override {
        start_afresh();
    }
};

TEST_F(CommandLineAnswer, ComesBeforeTheRemovalOfTheReplacedVersion) {
    ASSERT_TRUE(testing::threads_drop_to(1)) << "this process runs threads: the removal would not be forked";
    const auto managed = live().parent_path() / ".quendrel";
    const auto switch_to = [&](const char* set) {
        return run({"--activate-id", "1", set, "--skip-edits"});
    };
    ASSERT_EQ(switch_to("4"), 0);
    int started[2], release[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(release), 0);
    const auto test_process = current_process_id();
    bool removed_before_the_answer = false;
    testing::FaultScope ops(faulty_files);
    ops->before_matching(testing::FileOp::RemoveFile, managed / "live.ini.old", [&] {
        if (current_process_id() == test_process) {
            removed_before_the_answer = true;
            return;
        }
        char byte = 's';
        (void)!::write(started[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
    });

    ASSERT_EQ(switch_to("3"), 0);
    ::close(started[1]);
    ASSERT_FALSE(removed_before_the_answer);
    char byte = 0;
    ASSERT_EQ(::read(started[0], &byte, 1), 1) << "no child began the removal";
    EXPECT_EQ(read_text(live()), "original\n");
    EXPECT_EQ(read_text(data() / "state.json").find("\"1\": 4"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(managed / "live.ini.old"));
    EXPECT_TRUE(std::filesystem::exists(data() / "switch-journal.placed.json"));

    // Let go, and wait for the child to give the switch lock back.
    (void)!::write(release[1], &byte, 1);
    const auto lock = lock_file(data() / "switch.lock", std::chrono::seconds(30), CreatedEntryOwner::Process);
    ASSERT_TRUE(lock && lock.value());
    EXPECT_FALSE(std::filesystem::exists(managed / "live.ini.old"));
    EXPECT_FALSE(std::filesystem::exists(data() / "switch-journal.placed.json"));
    EXPECT_EQ(read_text(live()), "original\n");
    for (int descriptor : {started[0], release[0], release[1]}) ::close(descriptor);
}

// With another thread running, no child is forked: the command removes the replaced version itself
// and only then answers.
TEST_F(CommandLineAnswer, ComesAfterTheRemovalInAProcessThatRunsThreads) {
    const auto managed = live().parent_path() / ".quendrel";
    ASSERT_EQ(run({"--activate-id", "1", "4", "--skip-edits"}), 0);
    std::promise<void> let_go;
    std::thread other([done = let_go.get_future()] { done.wait(); });
    const auto test_process = current_process_id();
    bool removed_here = false;
    testing::FaultScope ops(faulty_files);
    ops->before_matching(testing::FileOp::RemoveFile, managed / "live.ini.old",
                         [&] { removed_here = current_process_id() == test_process; });

    const int code = run({"--activate-id", "1", "3", "--skip-edits"});
    let_go.set_value();
    other.join();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(removed_here) << "the removal was left to a child";
    EXPECT_FALSE(std::filesystem::exists(managed / "live.ini.old"));
    EXPECT_FALSE(std::filesystem::exists(data() / "switch-journal.placed.json"));
    EXPECT_EQ(read_text(live()), "original\n");
}

}  // namespace
}  // namespace quendrel
