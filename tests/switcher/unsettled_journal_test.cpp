// A journal that a start cannot settle at once stays where it is, the start fails naming why, and a
// later start settles it: one failed call never ends a journal's life, removing records never makes a
// finished switch look unfinished, lent write permission always goes back, and nothing a switch left
// behind stays for good.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/ui_language.h"
#include "model/state_file.h"
#include "paths/managed_folder.h"
#include "switch_scenario.h"
#include "switcher/activate_set.h"
#include "switcher/fingerprint_record.h"
#include "switcher/switch_journal_file.h"
#include "switcher/switch_plan.h"
#include "switcher/target_folders.h"
#include "tree_snapshot.h"
#include "whole_journal_text.h"

namespace quendrel::testing {
namespace {

State state_on_disk() {
    auto loaded = load_state(switch_context());
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded ? loaded.value().state : State{};
}

// What a start set aside for good.
std::vector<fs::path> journals_kept_aside() {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(switch_data_folder())) {
        if (entry.path().filename().native().find(".broken-") != std::string::npos) kept.push_back(entry.path());
    }
    return kept;
}

void empty_folder(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
}

std::uint32_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class UnsettledJournal : public ::testing::Test {
protected:
    void SetUp() override {
        switch_context().text_language->choose(UiLanguage::English);
        empty_folder(switch_data_folder());
    }
};

// Where a switch of the Scenario stops: at the first call of `op` on `path` (below the Scenario's
// folder), the power goes.
struct StopPoint {
    const char* name;
    FileOp op;
    const char* path;
};

void stop_at(FaultyFileOps& ops, FileOp op, const fs::path& path) {
    ops.before_matching(op, path, [&ops] { ops.cut_power_at(1); });
}

// The switch from set Y to set X with the user's read-only folders, stopped at a point; the next start
// fails one call of its recovery, every call in turn (the error taken in turn from EIO, ENOSPC and
// EACCES). Whatever failed, no journal is set aside, and a start
// after it leaves the files wholly as before or wholly as after, state.json saying which, the folders
// read-only again, and nothing of the switch behind. Each case starts anew: the journal knows the
// folders it lent write permission to by their identity, which no copy of them has.
class RecoveryFaultSweep : public UnsettledJournal, public ::testing::WithParamInterface<StopPoint> {
protected:
    // A new Scenario in `dir`, its switch to X stopped; answers what its files were before.
    TreeSnapshot stopped_switch(const TempFolder& dir) {
        empty_folder(switch_data_folder());
        Scenario scenario(dir.path(), y_set, true);
        state_before = scenario.state;
        const auto before = snapshot(dir.path());
        FaultyContext ops(switch_context());
        stop_at(ops.get(), GetParam().op, dir / GetParam().path);
        (void)scenario.switch_to_x(ops.core());
        EXPECT_TRUE(journal_left());
        return before;
    }

    State state_before;
};

TEST_P(RecoveryFaultSweep, OneFailedCallOfRecoveryIsSettledByTheNextStart) {
    TempFolder reference_dir;
    Scenario reference(reference_dir.path(), y_set, true);
    ASSERT_TRUE(reference.switch_to_x());
    const auto after = snapshot(reference_dir.path());

    std::size_t recovery_calls = 0;
    bool finishes = false;
    {
        TempFolder dir;
        const auto before = stopped_switch(dir);
        FaultyContext ops(switch_context());
        const auto started = SwitchSession::open(ops.core());
        ASSERT_TRUE(started) << started.error();
        recovery_calls = ops->call_count();
        finishes = snapshot(dir.path()) != before;
        ASSERT_EQ(snapshot(dir.path()), finishes ? after : before);
    }
    ASSERT_GT(recovery_calls, 20u);

    std::size_t failed_starts = 0;
    const int errors[] = {EIO, ENOSPC, EACCES};
    for (std::size_t call = 1; call <= recovery_calls; ++call) {
        const int error = errors[call % 3];
        const std::string context = std::string(strerror(error)) + " at call " + std::to_string(call);
        TempFolder dir;
        const auto before = stopped_switch(dir);
        {
            FaultyContext ops(switch_context());
            ops->fail_call(call, error);
            if (not_settled(SwitchSession::open(ops.core()))) ++failed_starts;
        }
        EXPECT_TRUE(journals_kept_aside().empty()) << context;
        const auto next_start = SwitchSession::open(switch_context());
        ASSERT_TRUE(next_start) << context << ": " << next_start.error();
        EXPECT_FALSE(journal_left()) << context;
        EXPECT_EQ(snapshot(dir.path()), finishes ? after : before) << context;
        EXPECT_EQ(state_on_disk(), finishes ? reference.state : state_before) << context;
        if (HasFailure()) return;
    }
    EXPECT_GT(failed_starts, recovery_calls / 2);
}

// b.ini's set version is moved aside, and the power goes before its new version takes its place; or
// the switch is placed and recorded, and the power goes as the set version moved aside is removed.
INSTANTIATE_TEST_SUITE_P(Stops, RecoveryFaultSweep,
                         ::testing::Values(StopPoint{"mid_placing", FileOp::Rename, "app/.quendrel/b.ini.new"},
                                           StopPoint{"clearing", FileOp::RemoveFile, "app/.quendrel/b.ini.old"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Game's switch stops halfway, and the next start cannot look at one of its helpers (EIO each time):
// its journal waits under Game's names. Meanwhile Editor switches, told why Game waits; Game's switches,
// Default among them, are refused with that reason and change nothing. The start after that settles
// Game's journal, and Game switches again.
TEST_F(UnsettledJournal, AJournalThatWaitsHoldsUpOnlyItsOwnProgram) {
    TempFolder dir;
    Scenario scenario(dir.path());
    const fs::path e_ini = dir / "editor" / "e.ini";
    write_text(e_ini, "light");
    write_text(dir / "Dark" / "e.ini", "dark");
    constexpr Id editor = 200, dark = 203;
    std::vector<Program> programs = scenario.programs;
    programs.push_back({editor, "Editor", {file_target(201, e_ini)},
                        {config_set(202, "Default", {}), config_set(dark, "Dark", {{201, dir / "Dark" / "e.ini"}})}});
    keep_config_on_disk(programs);
    const fs::path app = dir / "app";
    const auto before = snapshot(app);
    const State state_before = state_on_disk();
    {
        FaultyContext ops(switch_context());
        stop_at(ops.get(), FileOp::Rename, app / ".quendrel" / "b.ini.new");
        ASSERT_FALSE(activate_in_session(programs, scenario.state, program_id, x_set, false, ops.core()));
    }
    const auto stopped = snapshot(app);
    ASSERT_NE(stopped, before);
    {
        FaultyContext ops(switch_context());
        ops->fail_matching(FileOp::EntryInfo, app / ".quendrel" / "b.ini.new", EIO);
        const auto session = SwitchSession::open(ops.core());
        ASSERT_TRUE(session) << session.error();
        ASSERT_EQ(session.value().waiting().size(), 1u);
        const WaitingJournal& waiting = session.value().waiting().front();
        EXPECT_EQ(waiting.program, program_id);
        const fs::path waits_as = switch_data_folder() / waiting_journal_names(program_id).unplaced;
        EXPECT_NE(waiting.reason.find("Its journal " + waits_as.native() + " stays"), std::string::npos) << waiting.reason;
        EXPECT_TRUE(fs::exists(waits_as));

        State state = state_on_disk();
        const auto editor_switched = activate_set(session.value(), programs, state, editor, dark, false);
        ASSERT_TRUE(editor_switched) << editor_switched.error().message;
        EXPECT_EQ(read_text(e_ini), "dark");
        for (const Id set : {default_set, x_set}) {
            const auto game_switched = activate_set(session.value(), programs, state, program_id, set, false);
            ASSERT_FALSE(game_switched);
            EXPECT_EQ(game_switched.error().message, waiting.reason);
        }
        EXPECT_EQ(snapshot(app), stopped);
    }
    const auto started = SwitchSession::open(switch_context());
    ASSERT_TRUE(started) << started.error();
    EXPECT_TRUE(started.value().waiting().empty());
    EXPECT_FALSE(journal_left());
    EXPECT_EQ(snapshot(app), before);
    EXPECT_EQ(state_on_disk().active.at(editor), dark);
    EXPECT_EQ(state_on_disk().active.contains(program_id), state_before.active.contains(program_id));
    EXPECT_EQ(read_text(e_ini), "dark");
}

// The next start compares the folder's copy before it removes it, and cannot read a file in it: the
// journal waits, and the reason names the target and what the system said.
TEST_F(UnsettledJournal, ACopyThatCannotBeReadToCompareIsNamedWithTheCause) {
    TempFolder dir;
    Scenario scenario(dir.path());
    const fs::path app = dir / "app";
    {
        FaultyContext ops(switch_context());
        stop_at(ops.get(), FileOp::Rename, app / ".quendrel" / "b.ini.new");
        ASSERT_FALSE(scenario.switch_to_x(ops.core()));
    }
    FaultyContext ops(switch_context());
    ops->fail_matching(FileOp::OpenFile, app / ".quendrel" / "prof.new" / "sub" / "p.txt", EIO);
    const auto said = not_settled(SwitchSession::open(ops.core()));
    ASSERT_TRUE(said);
    EXPECT_NE(said->find((app / "prof").native() + ": the copy put in place could not be read to compare it: The "
                                                    "drive reported an input/output error."),
              std::string::npos)
        << *said;
    EXPECT_TRUE(journal_left());
}

// A journal is judged by what it records and the disk: a config.json that cannot be read keeps the
// next start from nothing, which settles the journal, and keeps config.json as it is for the user.
TEST_F(UnsettledJournal, AJournalIsSettledWhileConfigJsonCannotBeRead) {
    TempFolder dir;
    Scenario scenario(dir.path());
    const auto before = snapshot(dir.path());
    const State state_before = state_on_disk();
    {
        FaultyContext ops(switch_context());
        stop_at(ops.get(), FileOp::Rename, dir / "app" / ".quendrel" / "b.ini.new");
        ASSERT_FALSE(scenario.switch_to_x(ops.core()));
    }
    const fs::path config = switch_data_folder() / "config.json";
    const std::string whole = read_text(config);
    const std::string cut = whole.substr(0, whole.size() / 2);
    write_text(config, cut);

    const auto started = SwitchSession::open(switch_context());
    ASSERT_TRUE(started) << started.error();
    EXPECT_TRUE(started.value().waiting().empty()) << *not_settled(started);
    EXPECT_EQ(started.value().recovered(),
              std::vector<std::string>{"An interrupted switch to \u201cX\u201d for Game was undone; the files are as "
                                       "they were before it."});
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_EQ(state_on_disk(), state_before);
    EXPECT_FALSE(journal_left());
    EXPECT_TRUE(journals_kept_aside().empty());
    EXPECT_EQ(read_text(config), cut);
}

// The placed journal goes only after the unplaced one: when the unplaced one cannot be removed, the
// switch stays complete and the next start finishes it again instead of undoing it.
TEST_F(UnsettledJournal, AnUnplacedJournalThatCannotBeRemovedKeepsThePlacedOne) {
    TempFolder reference_dir, dir;
    Scenario reference(reference_dir.path());
    ASSERT_TRUE(reference.switch_to_x());
    Scenario scenario(dir.path());
    {
        FaultyContext ops(switch_context());
        ops->fail_matching(FileOp::RemoveFile, switch_data_folder() / journal_file_name, EIO);
        const auto done = scenario.switch_to_x(ops.core());
        ASSERT_TRUE(done) << done.error().message;
    }
    EXPECT_TRUE(fs::exists(switch_data_folder() / placed_journal_file_name));
    const auto started = SwitchSession::open(switch_context());
    ASSERT_TRUE(started) << started.error();
    EXPECT_FALSE(journal_left());
    EXPECT_EQ(snapshot(dir.path()), snapshot(reference_dir.path()));
    EXPECT_EQ(state_on_disk(), reference.state);
}

// A journal whose write permission names the targets' folder by device and inode, but was written for
// another folder that had that inode before (its birth tells them apart), gives nothing back: the
// folder the user has made writable since stays writable.
TEST_F(UnsettledJournal, AFolderThatOnlySharesTheInodeOfALentFolderIsLeftAlone) {
    TempFolder again;
    Scenario stopped(again.path(), y_set, true);
    {
        FaultyContext ops(switch_context());
        stop_at(ops.get(), FileOp::SetMode, again / "app");  // the journal is written, nothing lent yet
        ASSERT_FALSE(stopped.switch_to_x(ops.core()));
    }
    const fs::path file = switch_data_folder() / journal_file_name;
    auto journal = parse_journal(UiLanguage::English, read_text(file));
    ASSERT_TRUE(journal) << journal.error();
    bool named = false;
    for (LentWrite& lent : journal.value().lent.folders) {
        if (lent.folder != again / "app") continue;
        ASSERT_NE(lent.born_ns, 0);
        lent.born_ns -= 1'000'000'000;
        named = true;
    }
    ASSERT_TRUE(named);
    write_text(file, serialize_journal(journal.value()));
    fs::permissions(again / "app", fs::perms::owner_write, fs::perm_options::add);
    const auto before = snapshot(again.path());

    const auto started = SwitchSession::open(switch_context());
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ(snapshot(again.path()), before);
    EXPECT_EQ(mode_of(again / "app") & 0200, 0200u);
}

// Write permission lent to the user's read-only folder and not given back at the first try is given
// back by the next start, which finds the journal still there.
TEST_F(UnsettledJournal, WritePermissionThatCouldNotBeGivenBackIsGivenBackByTheNextStart) {
    TempFolder dir;
    Scenario scenario(dir.path(), y_set, true);
    const auto before = snapshot(dir.path());
    const fs::path app = dir / "app";
    const auto read_only = mode_of(app);
    {
        FaultyContext ops(switch_context());
        stop_at(ops.get(), FileOp::Rename, app / ".quendrel" / "b.ini.new");
        ASSERT_FALSE(scenario.switch_to_x(ops.core()));
    }
    ASSERT_EQ(mode_of(app) & 0200, 0200u);  // lent
    {
        FaultyContext ops(switch_context());
        ops->fail_matching(FileOp::SetMode, app, EIO);
        const auto said = not_settled(SwitchSession::open(ops.core()));
        ASSERT_TRUE(said);
        EXPECT_NE(said->find(app.native() + " could not be made read-only again"), std::string::npos) << *said;
        EXPECT_NE(said->find("the next start goes on with it"), std::string::npos) << *said;
    }
    EXPECT_TRUE(journal_left());
    const auto started = SwitchSession::open(switch_context());
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ(mode_of(app), read_only);
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_FALSE(journal_left());
}

// What a complete switch could not clear is cleared by the next start: the set version it moved aside
// is removed then, and is never kept as a leftover of its own by a later switch.
TEST_F(UnsettledJournal, AHelperTheClearingCouldNotRemoveIsRemovedByTheNextStart) {
    TempFolder reference_dir, dir;
    Scenario reference(reference_dir.path());
    ASSERT_TRUE(reference.switch_to_x());
    Scenario scenario(dir.path());
    const fs::path moved_aside = dir / "app" / ".quendrel" / "b.ini.old";
    {
        FaultyContext ops(switch_context());
        ops->fail_matching(FileOp::RemoveFile, moved_aside, EIO);
        const auto done = scenario.switch_to_x(ops.core());
        ASSERT_TRUE(done) << done.error().message;
    }
    EXPECT_TRUE(fs::exists(moved_aside));
    EXPECT_TRUE(journal_left());
    const auto started = SwitchSession::open(switch_context());
    ASSERT_TRUE(started) << started.error();
    EXPECT_FALSE(journal_left());
    EXPECT_EQ(snapshot(dir.path()), snapshot(reference_dir.path()));
}

// A first switch of a target whose original is missing: its marker is made but cannot be closed, or
// the managed folder it made cannot be removed once at the undo. Neither is left behind for good.
TEST_F(UnsettledJournal, AFirstSwitchUndoneLeavesNoMarkerAndNoManagedFolder) {
    struct Case {
        const char* name;
        void (*arrange)(FaultyFileOps& ops, const fs::path& live);
    };
    const Case cases[] = {
        {"a marker made but not closed",
         [](FaultyFileOps& ops, const fs::path& live) {
             const fs::path marker = managed_path(live, absent_suffix);
             ops.before_matching(FileOp::MakeEmptyFile, marker, [marker] { write_text(marker, ""); });
             ops.fail_matching(FileOp::MakeEmptyFile, marker, EIO);
         }},
        {"the managed folder not removed at once",
         [](FaultyFileOps& ops, const fs::path& live) {
             ops.fail_matching(FileOp::Rename, managed_path(live, new_suffix), EIO);
             ops.fail_matching(FileOp::RemoveEmptyFolder, managed_folder_of(live), EIO);
         }},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const fs::path live = dir / "app" / "a.ini";
        const std::vector<Program> programs = one_file_game(dir.path(), live);
        State state;
        const auto before = snapshot(dir.path());
        {
            FaultyContext ops(switch_context());
            c.arrange(ops.get(), live);
            ASSERT_FALSE(activate_in_session(programs, state, program_id, x_set, false, ops.core())) << c.name;
        }
        const auto started = SwitchSession::open(switch_context());
        ASSERT_TRUE(started) << c.name << ": " << started.error();
        EXPECT_EQ(snapshot(dir.path()), before) << c.name;
        EXPECT_FALSE(journal_left()) << c.name;
    }
}

// A journal's folders made by its switch run down to the managed folder; one that names folders the
// user had before the switch began (their birth says so), or does not say when its switch began (an
// older build's, or a damaged one), leaves them, even empty, where they are.
TEST_F(UnsettledJournal, FoldersThatWereThereBeforeTheSwitchAreNotRemovedByItsUndo) {
    struct Case {
        const char* name;
        bool begun_recorded;
    };
    for (const Case& c : {Case{"the switch began after they were made", true},
                          Case{"the journal does not say when its switch began", false}}) {
        TempFolder dir;
        const fs::path deep = dir / "deep", app = deep / "app", live = app / "a.ini";
        one_file_game(dir.path(), live);
        const std::vector<SwitchItem> items{{live, std::nullopt, dir / "A" / "a.ini", 11, TargetKind::File, false}};
        SwitchJournal journal{{program_id, x_set, "Game", "A"}, {}, {}};
        {
            TargetFolders folders(switch_context().files, switch_context().identity.user, UiLanguage::English);
            ASSERT_TRUE(folders.reach(app));
            ASSERT_TRUE(folders.lock(switch_lock_wait));
            auto planned = plan_items(items, {false}, LiveCandidates{}, folders);
            ASSERT_TRUE(planned) << planned.error().message;
            journal.items = planned.value().plans;
        }
        ASSERT_EQ(journal.items.front().new_folders.size(), 1u);
        // What a damaged journal may say it made: every folder from the test's folder down.
        journal.items.front().new_folders = std::vector<fs::path>{deep, app, managed_folder_of(live)};
        // The switch began a while after they were made.
        journal.begun_ns = switch_context().clock.record_time_ns() + 2'000'000'000;
        std::string text = serialize_journal(journal);
        if (!c.begun_recorded) {
            auto document = nlohmann::ordered_json::parse(text);
            ASSERT_EQ(document.erase("begun"), 1u) << c.name;
            text = document.dump(2);
        }
        write_text(switch_data_folder() / journal_file_name, text);
        const auto before = snapshot(dir.path());

        const auto started = SwitchSession::open(switch_context());
        ASSERT_TRUE(started) << c.name << ": " << started.error();
        EXPECT_EQ(snapshot(dir.path()), before) << c.name;
        EXPECT_TRUE(fs::is_directory(app)) << c.name;
        EXPECT_FALSE(journal_left()) << c.name;
    }
}

}  // namespace
}  // namespace quendrel::testing
