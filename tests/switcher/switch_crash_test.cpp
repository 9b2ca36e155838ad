#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/ui_language.h"
#include "support/case_name.h"
#include "model/state_file.h"
#include "paths/managed_folder.h"
#include "paths/stored_path.h"
#include "switch_scenario.h"
#include "telling_calls.h"
#include "switcher/edit_detection.h"
#include "switcher/pending_clean_up.h"
#include "switcher/switch_journal_file.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

State state_on_disk() {
    auto loaded = load_state(switch_context());
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded ? loaded.value().state : State{};
}

// Everything below a folder as it is now, to put back again and again: links as links, modes kept.
class SavedFolder {
public:
    explicit SavedFolder(const fs::path& folder) : folder_(folder) { copy_entries(folder_, saved_.path()); }
    void put_back() const {
        for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
        copy_entries(saved_.path(), folder_);
    }

private:
    static void copy_entries(const fs::path& from, const fs::path& to) {
        for (const auto& entry : fs::directory_iterator(from))
            fs::copy(entry.path(), to / entry.path().filename(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    fs::path folder_;
    TempFolder saved_;
};

void empty_folder(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
}

// What the start after a crash says it did must be what the files show.
void expect_message_true(const SwitchSession& session, bool finished, const std::string& set_name,
                         const std::string& context) {
    if (session.recovered().empty()) return;
    const std::string& said = session.recovered().front();
    if (finished) {
        EXPECT_TRUE(said.starts_with("An interrupted switch was completed:")) << context << ": " << said;
    } else {
        EXPECT_TRUE(said.starts_with("An interrupted switch to \u201c" + set_name + "\u201d for Game was undone;"))
            << context << ": " << said;
    }
}

// The switch of the double crash, from set Y to set X: a file and a folder of several files from one
// set's version to the other's (the folder moved aside is removed file by file once the switch is
// complete), and a file from its original, whose earlier backup is dropped then.
struct SetToSet {
    explicit SetToSet(const fs::path& root) {
        const fs::path app = root / "app";
        write_text(app / "a.ini", "original a");
        write_text(app / "b.ini", "original b");
        for (const char* set : {"Y", "X"}) {
            write_text(root / set / "a.ini", std::string(set) + " a");
            write_text(root / set / "b.ini", std::string(set) + " b");
            for (int i = 0; i < 5; ++i)
                write_text(root / set / "prof" / (std::to_string(i) + ".txt"), std::string(set) + " " + std::to_string(i));
        }
        const auto versions = [&](const char* set, std::vector<Id> targets) {
            std::vector<std::pair<Id, fs::path>> files;
            for (Id target : targets) files.emplace_back(target, root / set / (target == 12 ? "prof" : target == 11 ? "a.ini" : "b.ini"));
            return files;
        };
        programs = {Program{program_id,
                            "Game",
                            {file_target(11, app / "a.ini"), file_target(12, app / "prof", TargetKind::Folder),
                             file_target(13, app / "b.ini")},
                            {config_set(default_set, "Default", {}), config_set(y_set, "Y", versions("Y", {11, 12})),
                             config_set(x_set, "X", versions("X", {11, 12, 13}))}}};
        keep_config_on_disk(programs);
        const FaultyContext without_flushes(switch_context());
        for (Id set_id : {x_set, default_set, y_set}) {
            const auto done = activate_in_session(programs, state, program_id, set_id, false, without_flushes.core());
            EXPECT_TRUE(done) << done.error().message;
        }
    }
    Result<SwitchOutcome, SwitchError> switch_to_x(const CoreContext& core = switch_context()) {
        return activate_in_session(programs, state, program_id, x_set, false, core);
    }

    std::vector<Program> programs;
    State state;
};

// A program whose originals are links, as dotfile layouts keep them: a link to a file and a link to a
// folder, their targets elsewhere. Set X has a version of each; `start` is live.
struct LinkOriginals {
    LinkOriginals(const fs::path& root, Id start) {
        const fs::path app = root / "app", kept = root / "dotfiles";
        write_text(kept / "a.ini", "original a");
        write_text(kept / "prof" / "p.txt", "original p");
        fs::create_directories(app);
        fs::create_symlink("../dotfiles/a.ini", app / "a.ini");
        fs::create_directory_symlink("../dotfiles/prof", app / "prof");
        write_text(root / "X" / "a.ini", "X a");
        write_text(root / "X" / "prof" / "p.txt", "X p");
        programs = {Program{program_id,
                            "Game",
                            {file_target(11, app / "a.ini"), file_target(12, app / "prof", TargetKind::Folder)},
                            {config_set(default_set, "Default", {}),
                             config_set(x_set, "X", {{11, root / "X" / "a.ini"}, {12, root / "X" / "prof"}})}}};
        keep_config_on_disk(programs);
        const FaultyContext without_flushes(switch_context());
        for (Id set_id : {x_set, default_set, start}) {
            const auto done = activate_in_session(programs, state, program_id, set_id, false, without_flushes.core());
            EXPECT_TRUE(done) << done.error().message;
        }
    }

    std::vector<Program> programs;
    State state;
};

// The two ends a start after a crash may leave: the files wholly as before the switch, state.json as
// before, or wholly as after it, state.json as after it; and the message saying which. Counts them.
struct TwoEnds {
    TreeSnapshot before, after;
    State state_before, state_after;
    std::string set_name;
    std::size_t undone = 0, finished = 0;

    void expect_one(const SwitchSession& started, const fs::path& dir, const std::string& context) {
        EXPECT_FALSE(journal_left()) << context;
        const auto tree = snapshot(dir);
        if (tree == before) {
            ++undone;
            EXPECT_EQ(state_on_disk(), state_before) << context;
        } else {
            ++finished;
            EXPECT_EQ(tree, after) << context;
            EXPECT_EQ(state_on_disk(), state_after) << context;
        }
        expect_message_true(started, tree != before, set_name, context);
    }
};

// Helpers that something the switch does not know of left in the managed folder: a file and a folder
// at names the switch stages or moves aside at, and an earlier backup's. They are parked under names
// of their own before anything is staged.
void leave_leftovers(const fs::path& root) {
    const fs::path managed = root / "app" / ".quendrel";
    write_text(managed / "b.ini.new", "left over b");
    write_text(managed / "prof.old" / "p.txt", "left over prof");
    write_text(managed / "a.ini.bakbv.old", "left over backup");
}

// How a switch stops for good: the process is killed (what it did stays, flushed or not), or the power
// goes (what no flush covered is lost).
enum class Stop { Kill, PowerCut };

void stop_at(FaultyFileOps& ops, Stop stop, std::size_t call) {
    if (stop == Stop::Kill) {
        ops.stop_at(call);
    } else {
        ops.cut_power_at(call);
    }
}

// A program with its files before a switch: the six roads of the Scenario (with folders the user has
// made read-only, or with leftover helpers), a folder and a file from set to set, or originals that
// are links.
enum class Files { SixRoads, SixRoadsReadOnly, SixRoadsWithLeftovers, SetToSet, LinkOriginals };

struct CrashCase {
    const char* name;
    Files files;
    Id start;
    Id goal;
    Stop stop;
    bool swaps = true;  // false: the file system cannot swap two entries, and versions go in by renames
    bool goal_removed = false;  // the goal set is taken out of config.json before the next start
};

// config.json without the set, as the user may leave it between two runs: its files stay.
void remove_set_from_config(std::vector<Program> programs, Id set) {
    std::erase_if(programs.front().sets, [set](const ConfigSet& kept) { return kept.id == set; });
    keep_config_on_disk(programs);
}

// Makes every swap of a staged copy with its target fail as on a file system that cannot swap.
void without_swaps(FaultyFileOps& ops, const std::vector<Program>& programs) {
    for (const Target& target : programs.front().targets)
        ops.fail_matching(FileOp::Exchange, managed_path(target.path, new_suffix), EINVAL);
}

struct ProgramFiles {
    std::vector<Program> programs;
    State state;
};

ProgramFiles program_files(const CrashCase& c, const fs::path& root) {
    if (c.files == Files::SetToSet) {
        SetToSet files(root);
        return {files.programs, files.state};
    }
    if (c.files == Files::LinkOriginals) {
        LinkOriginals files(root, c.start);
        return {files.programs, files.state};
    }
    Scenario scenario(root, c.start, c.files == Files::SixRoadsReadOnly);
    if (c.files == Files::SixRoadsWithLeftovers) leave_leftovers(root);
    return {scenario.programs, scenario.state};
}

// The process stops for good at every call of a switch in turn that changes something (so nothing of
// the in-memory undo runs); the next start must leave the files exactly as before or exactly as after
// the switch (the sets' own files and whatever the switch did not make among them), with state.json
// saying which. With folders the user has made read-only, the write permission the switch takes is
// given back; leftover helpers the switch parked stay where it parked them or where they were. Neither
// needs the set switched to: one taken out of config.json meanwhile is still finished or undone.
class SwitchCrash : public ::testing::TestWithParam<CrashCase> {};

TEST_P(SwitchCrash, TheNextStartLeavesTheFilesAsBeforeOrAsAfterAndStateJsonSaysWhich) {
    const CrashCase& c = GetParam();
    switch_context().text_language->choose(UiLanguage::English);
    empty_folder(switch_data_folder());
    TempFolder reference_dir;
    ProgramFiles reference = program_files(c, reference_dir.path());
    std::vector<std::size_t> cuts;
    {
        FaultyContext ops(switch_context());
        if (!c.swaps) without_swaps(ops.get(), reference.programs);
        const auto done =
            activate_in_session(reference.programs, reference.state, program_id, c.goal, false, ops.core());
        ASSERT_TRUE(done) << done.error().message;
        cuts = telling_calls(ops->calls());
    }
    ASSERT_GT(cuts.size(), 20u);
    TwoEnds ends{{}, snapshot(reference_dir.path()), {}, reference.state, c.goal == default_set ? "Default" : "X"};
    for (std::size_t cut : cuts) {
        const std::string context = "cut " + std::to_string(cut);
        TempFolder dir;
        ProgramFiles program = program_files(c, dir.path());
        ends.before = snapshot(dir.path());
        ends.state_before = state_on_disk();
        ASSERT_EQ(ends.state_before, program.state);
        {
            FaultyContext ops(switch_context());
            if (!c.swaps) without_swaps(ops.get(), program.programs);
            stop_at(ops.get(), c.stop, cut);
            (void)activate_in_session(program.programs, program.state, program_id, c.goal, false, ops.core());
        }
        if (c.goal_removed) remove_set_from_config(program.programs, c.goal);
        const auto started = SwitchSession::open(switch_context());
        ASSERT_TRUE(started) << context << ": " << started.error();
        ends.expect_one(started.value(), dir.path(), context);
    }
    // Both ends are reached: early cuts are undone, late ones finished.
    EXPECT_GT(ends.undone, cuts.size() / 2);
    EXPECT_GT(ends.finished, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SwitchCrash,
    ::testing::Values(CrashCase{"FromSetKilled", Files::SixRoadsWithLeftovers, y_set, x_set, Stop::Kill},
                      CrashCase{"FromSetPowerCut", Files::SixRoadsWithLeftovers, y_set, x_set, Stop::PowerCut},
                      CrashCase{"FromSetReadOnlyPowerCut", Files::SixRoadsReadOnly, y_set, x_set, Stop::PowerCut},
                      CrashCase{"FromDefaultPowerCut", Files::SixRoads, default_set, x_set, Stop::PowerCut},
                      CrashCase{"ToDefaultKilled", Files::SixRoads, x_set, default_set, Stop::Kill},
                      CrashCase{"ToDefaultPowerCut", Files::SixRoads, x_set, default_set, Stop::PowerCut},
                      CrashCase{"SetToSetKilled", Files::SetToSet, y_set, x_set, Stop::Kill},
                      CrashCase{"SetToSetPowerCut", Files::SetToSet, y_set, x_set, Stop::PowerCut},
                      CrashCase{"SetToSetWithoutSwapsKilled", Files::SetToSet, y_set, x_set, Stop::Kill, false},
                      CrashCase{"SetToRemovedSetKilled", Files::SetToSet, y_set, x_set, Stop::Kill, true, true},
                      CrashCase{"SixRoadsToRemovedSetPowerCut", Files::SixRoads, y_set, x_set, Stop::PowerCut, true, true},
                      CrashCase{"FromLinkOriginalsPowerCut", Files::LinkOriginals, default_set, x_set, Stop::PowerCut},
                      CrashCase{"ToLinkOriginalsKilled", Files::LinkOriginals, x_set, default_set, Stop::Kill},
                      CrashCase{"ToLinkOriginalsPowerCut", Files::LinkOriginals, x_set, default_set, Stop::PowerCut},
                      CrashCase{"ToLinkOriginalsWithoutSwapsKilled", Files::LinkOriginals, x_set, default_set,
                                Stop::Kill, false}),
    case_name);

// The process dies at every step of a switch, and the next start dies at every step of its recovery
// in turn; a third start must end in the same decision: the files wholly as before or wholly as after
// (the sets' own files among them, byte for byte), state.json naming which, and a true message. Each
// crash is made anew from the start: the journal names the entries the switch made by their identity,
// which a copy of the files put back would not keep.
TEST(SwitchDoubleCrash, ACrashDuringRecoveryEndsInTheSameDecision) {
    switch_context().text_language->choose(UiLanguage::English);
    TempFolder reference_dir;
    empty_folder(switch_data_folder());
    SetToSet reference(reference_dir.path());
    std::vector<std::size_t> first_cuts;
    {
        FaultyContext ops(switch_context());
        const auto done = reference.switch_to_x(ops.core());
        ASSERT_TRUE(done) << done.error().message;
        first_cuts = change_cuts(ops->calls());
    }
    TempFolder dir;
    empty_folder(switch_data_folder());
    SetToSet scenario(dir.path());
    const State state_before = state_on_disk();
    TwoEnds ends{snapshot(dir.path()), snapshot(reference_dir.path()), state_before, reference.state, "X"};
    const SavedFolder start_files(dir.path()), start_data(switch_data_folder());
    using World = std::pair<TreeSnapshot, TreeSnapshot>;
    const auto world = [&] { return World{snapshot(dir.path()), snapshot(switch_data_folder())}; };
    // Cut before a change, not at a call's number: the switch may judge the live folder on a thread
    // of its own, whose looking moves the numbers.
    const auto crash_switch = [&](std::size_t cut) {
        start_files.put_back();
        start_data.put_back();
        scenario.state = state_before;
        FaultyContext ops(switch_context());
        ops->cut_power_before_change(cut);
        (void)scenario.switch_to_x(ops.core());
    };
    std::set<World> crashed;  // many cuts leave the same world behind
    std::size_t recoveries = 0;
    for (std::size_t first_cut : first_cuts) {
        crash_switch(first_cut);
        if (!crashed.insert(world()).second) continue;
        std::vector<std::size_t> second_cuts;
        {
            FaultyContext ops(switch_context());
            ASSERT_TRUE(SwitchSession::open(ops.core())) << "cut " << first_cut;
            second_cuts = change_cuts(ops->calls());
        }
        ++recoveries;
        std::set<World> crashed_again;
        for (std::size_t second_cut : second_cuts) {
            const std::string context =
                "cuts before changes " + std::to_string(first_cut) + ", " + std::to_string(second_cut);
            crash_switch(first_cut);
            {
                FaultyContext ops(switch_context());
                ops->cut_power_before_change(second_cut);
                (void)SwitchSession::open(ops.core());
            }
            if (!crashed_again.insert(world()).second) continue;
            const auto third_start = SwitchSession::open(switch_context());
            ASSERT_TRUE(third_start) << context << ": " << third_start.error();
            ends.expect_one(third_start.value(), dir.path(), context);
        }
    }
    EXPECT_GT(recoveries, 10u);
    EXPECT_GT(ends.undone, 0u);
    EXPECT_GT(ends.finished, 0u);
}

// The call that marks the journal of a set-to-set switch placed (the rename of the placed journal into
// its name), found in a run of the same switch elsewhere, to act there in another run.
FileOpCall call_marking_placed() {
    TempFolder reference_dir;
    empty_folder(switch_data_folder());
    SetToSet reference(reference_dir.path());
    FaultyContext ops(switch_context());
    const auto done = reference.switch_to_x(ops.core());
    EXPECT_TRUE(done) << done.error().message;
    for (const FileOpCall& call : ops->calls()) {
        if (call.op == FileOp::Rename && call.path.filename().string().starts_with(placed_journal_file_name))
            return call;
    }
    ADD_FAILURE() << "the switch marked no journal placed";
    return {};
}

// A switch cut by a power cut just before its journal was marked placed, and the next start's undo cut
// by another once it had recorded that the folder's copy, found unchanged, goes: that record forgets
// the copy's identity, so it must not outlast the renames that brought the copy back beside the live
// folder. The third start still finds a point of the plan and undoes the switch.
TEST(SwitchDoubleCrash, AnUndoCutAfterItRecordedAFolderCopyGoingEndsUndone) {
    switch_context().text_language->choose(UiLanguage::English);
    TempFolder dir;
    const FileOpCall marking_placed = call_marking_placed();
    ASSERT_FALSE(marking_placed.path.empty());

    empty_folder(switch_data_folder());
    SetToSet scenario(dir.path());
    const auto before = snapshot(dir.path());
    const State state_before = state_on_disk();
    {
        FaultyContext ops(switch_context());
        FaultyFileOps& cut = ops.get();
        ops->before_matching(marking_placed.op, marking_placed.path, [&cut] { cut.cut_power_at(1); });
        (void)scenario.switch_to_x(ops.core());
    }
    ASSERT_EQ(read_text(dir.path() / "app" / "prof" / "0.txt"), "X 0");
    {
        // The undo's first flush of the data folder makes its record durable; the power goes right after.
        FaultyContext ops(switch_context());
        FaultyFileOps& cut = ops.get();
        ops->before_matching(FileOp::SyncFolder, switch_data_folder(), [&cut] { cut.cut_power_at(2); });
        (void)SwitchSession::open(ops.core());
    }
    ASSERT_TRUE(journal_left());

    const auto third_start = SwitchSession::open(switch_context());
    ASSERT_TRUE(third_start) << third_start.error();
    EXPECT_FALSE(journal_left());
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_EQ(state_on_disk(), state_before);
    expect_message_true(third_start.value(), false, "X", "third start");
}

// Marking the journal placed fails, at its rename or at the flush after it, and the journal cannot be
// read back: whether the record on disk says placed is unknown. The switch says it failed and records
// nothing; the next start settles it by the journal, and the files agree with state.json after it.
TEST(SwitchFaults, AMarkThatFailedAndCannotBeReadBackIsLeftToTheNextStart) {
    switch_context().text_language->choose(UiLanguage::English);
    const FileOpCall marking_placed = call_marking_placed();
    ASSERT_FALSE(marking_placed.path.empty());
    for (const std::size_t failing : {1u, 2u}) {  // the rename, the flush of the data folder after it
        SCOPED_TRACE(failing == 1 ? "rename fails" : "flush fails");
        TempFolder dir;
        empty_folder(switch_data_folder());
        SetToSet scenario(dir.path());
        const auto before = snapshot(dir.path());
        const State state_before = state_on_disk();
        {
            FaultyContext ops(switch_context());
            FaultyFileOps& faults = ops.get();
            ops->before_matching(marking_placed.op, marking_placed.path, [&faults, failing] {
                faults.fail_call(failing, EIO);
                faults.fail_matching(FileOp::EntryInfo, switch_data_folder() / placed_journal_file_name, EIO);
            });
            const auto done = scenario.switch_to_x(ops.core());
            ASSERT_FALSE(done);
            EXPECT_NE(done.error().message.find("the next start finishes or undoes it"), std::string::npos)
                << done.error().message;
            EXPECT_EQ(state_on_disk(), state_before);
        }
        const auto next_start = SwitchSession::open(switch_context());
        ASSERT_TRUE(next_start) << next_start.error();
        EXPECT_FALSE(journal_left());
        const State settled = state_on_disk();
        if (settled == state_before) {
            EXPECT_EQ(snapshot(dir.path()), before);
        } else {
            EXPECT_EQ(settled.active.at(program_id), x_set);
            EXPECT_EQ(read_text(dir.path() / "app" / "b.ini"), "X b");
            EXPECT_EQ(read_text(dir.path() / "app" / "prof" / "0.txt"), "X 0");
        }
    }
}

// The call with which a switch starts writing its placed journal: every target is in place by then, and
// no journal says so yet. Found in a run of the same switch elsewhere, to stop a run there (by what it
// does, not by its number: the judging of live originals may run beside it on a thread).
template <class Switch>
FileOpCall call_before_placed(Switch run_switch) {
    FaultyContext ops(switch_context());
    const auto done = run_switch(ops.core());
    EXPECT_TRUE(done) << done.error().message;
    for (const FileOpCall& call : ops->calls()) {
        const bool writes = call.op == FileOp::WriteFile || call.op == FileOp::WriteUnflushedFile;
        if (writes && call.path.filename().string().starts_with(placed_journal_file_name)) return call;
    }
    ADD_FAILURE() << "the switch wrote no placed journal";
    return {};
}

// The files in `folder` (recursively) that hold `text`.
std::vector<fs::path> files_holding(const fs::path& folder, const std::string& text) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && read_text(entry.path()) == text) found.push_back(entry.path());
    }
    return found;
}

// What a program puts into the live folder, the switch's copy: bytes into a file it has, or an entry of
// a kind that holds no bytes to read (a FIFO, a device file: what no copy of a set's version holds).
struct WrittenIntoCopy {
    const char* name;
    const char* entry;  // below the folder
    int (*make)(const fs::path& at);
};

int edit_file(const fs::path& at) {
    std::ofstream(at, std::ios::binary | std::ios::trunc) << "edited prof";
    return 0;
}
int make_fifo(const fs::path& at) { return ::mkfifo(at.c_str(), 0600); }
int make_device(const fs::path& at) { return ::mknod(at.c_str(), S_IFCHR | 0600, ::makedev(1, 3)); }

// The folder in `managed` that holds `entry` below it.
std::optional<fs::path> folder_holding(const fs::path& managed, const fs::path& entry) {
    for (const auto& kept : fs::directory_iterator(managed)) {
        if (kept.is_directory() && fs::exists(fs::symlink_status(kept.path() / entry))) return kept.path();
    }
    return std::nullopt;
}

class SwitchCutShort : public ::testing::TestWithParam<WrittenIntoCopy> {};

// A switch killed once every target was in place, but before its journal said so: the programs then
// write to the live file and into the live folder, the switch's copies. The next start undoes the
// switch; what was written is not the switch's to delete: the changed copies are kept in .quendrel,
// and the message says where. A copy holding what cannot be read compares as one that changed.
TEST_P(SwitchCutShort, WhatProgramsWroteToThePlacedCopiesIsKept) {
    switch_context().text_language->choose(UiLanguage::English);
    empty_folder(switch_data_folder());
    TempFolder reference_dir, dir;
    Scenario reference(reference_dir.path());
    const FileOpCall kill = call_before_placed([&](const CoreContext& core) { return reference.switch_to_x(core); });

    empty_folder(switch_data_folder());
    Scenario scenario(dir.path());
    const auto before = snapshot(dir.path());
    const State state_before = state_on_disk();
    {
        FaultyContext ops(switch_context());
        FaultyFileOps& stopped = ops.get();
        ops->before_matching(kill.op, kill.path, [&stopped] { stopped.stop_at(1); });
        ASSERT_FALSE(scenario.switch_to_x(ops.core()));
    }
    const fs::path app = dir.path() / "app";
    ASSERT_EQ(read_text(app / "b.ini"), "X b.ini");
    ASSERT_EQ(read_text(app / "prof" / "sub" / "p.txt"), "X prof");
    std::ofstream(app / "b.ini", std::ios::binary | std::ios::trunc) << "edited b";
    const fs::path written = fs::path("sub") / GetParam().entry;
    if (GetParam().make(app / "prof" / written) != 0) {
        if (errno == EPERM) GTEST_SKIP() << "this process may not make " << GetParam().name;
        FAIL() << GetParam().name << ": " << std::strerror(errno);
    }

    const auto started = SwitchSession::open(switch_context());
    ASSERT_TRUE(started) << started.error();
    EXPECT_FALSE(journal_left());
    EXPECT_EQ(state_on_disk(), state_before);
    const auto kept_b = files_holding(app / ".quendrel", "edited b");
    ASSERT_EQ(kept_b.size(), 1u);
    const auto kept_folder = folder_holding(app / ".quendrel", written);
    ASSERT_TRUE(kept_folder);
    const auto& said = started.value().recovered();
    ASSERT_FALSE(said.empty());
    EXPECT_TRUE(said.front().starts_with("An interrupted switch to \u201cX\u201d for Game was undone;")) << said.front();
    for (const fs::path& kept : {kept_b.front(), *kept_folder}) {
        EXPECT_TRUE(std::ranges::any_of(said, [&](const std::string& line) { return line.find(kept.string()) != std::string::npos; }))
            << kept;
    }
    // Apart from what was kept, everything is as before the switch.
    auto tree = snapshot(dir.path());
    for (auto it = tree.begin(); it != tree.end();) {
        const fs::path p = dir.path() / it->first;
        const bool kept = p == kept_b.front() || p == *kept_folder || p.parent_path().string().starts_with(kept_folder->string());
        it = kept ? tree.erase(it) : std::next(it);
    }
    EXPECT_EQ(tree, before);
}

INSTANTIATE_TEST_SUITE_P(Written, SwitchCutShort,
                         ::testing::Values(WrittenIntoCopy{"EditedFile", "p.txt", edit_file},
                                           WrittenIntoCopy{"Fifo", "pipe", make_fifo},
                                           WrittenIntoCopy{"DeviceFile", "null", make_device}),
                         case_name);

// A program with a file and a folder whose first switch goes from the originals to set A: the first
// switch makes each live original the backup.
struct FirstSwitch {
    explicit FirstSwitch(const fs::path& root) {
        const fs::path app = root / "app";
        write_text(app / "a.ini", "original a");
        write_text(app / "prof" / "p.txt", "original p");
        for (const char* set : {"A", "B"}) {
            write_text(root / set / "a.ini", std::string(set) + " a");
            write_text(root / set / "prof" / "p.txt", std::string(set) + " p");
        }
        const auto versions = [&](const char* set) {
            return std::vector<std::pair<Id, fs::path>>{{11, root / set / "a.ini"}, {12, root / set / "prof"}};
        };
        programs = {Program{program_id,
                            "Game",
                            {file_target(11, app / "a.ini"), file_target(12, app / "prof", TargetKind::Folder)},
                            {config_set(default_set, "Default", {}), config_set(y_set, "A", versions("A")),
                             config_set(x_set, "B", versions("B"))}}};
        keep_config_on_disk(programs);
    }
    Result<SwitchOutcome, SwitchError> switch_to(Id set, const CoreContext& core = switch_context()) {
        return activate_in_session(programs, state, program_id, set, false, core);
    }

    std::vector<Program> programs;
    State state;
};

// A journal restored from a backup of the data folder that was taken while a switch ran: the journal
// of the first switch to A, as it was just before the switch was placed and as placed, found after
// the switch was complete and another one went on to B. It describes files that are no longer there:
// the next start carries none of it out, changes no file and not state.json, and names the target.
TEST(StaleJournal, IsKeptAsideWithNothingChanged) {
    switch_context().text_language->choose(UiLanguage::English);
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed" : "not placed");
        empty_folder(switch_data_folder());
        TempFolder reference_dir, dir;
        FirstSwitch reference(reference_dir.path());
        const FileOpCall placing_done =
            call_before_placed([&](const CoreContext& core) { return reference.switch_to(y_set, core); });

        empty_folder(switch_data_folder());
        FirstSwitch program(dir.path());
        std::string stale;
        {
            FaultyContext ops(switch_context());
            ops->before_matching(placing_done.op, placing_done.path,
                                 [&] { stale = read_text(switch_data_folder() / journal_file_name); });
            const auto session = SwitchSession::open(ops.core());
            ASSERT_TRUE(session) << session.error();
            auto switched = activate_set(session.value(), program.programs, program.state, program_id, y_set, false);
            ASSERT_TRUE(switched) << switched.error().message;
            // Placed and recorded; the clearing after it is left to a process that is gone.
            if (placed) stale = read_text(switch_data_folder() / placed_journal_file_name);
            ASSERT_TRUE(switched.value().clean_up);
            switched.value().clean_up->leave_to_child();
        }
        ASSERT_FALSE(stale.empty());
        const auto to_b = program.switch_to(x_set);
        ASSERT_TRUE(to_b) << to_b.error().message;
        ASSERT_FALSE(journal_left());

        const std::string file_name(placed ? placed_journal_file_name : journal_file_name);
        write_text(switch_data_folder() / file_name, stale);
        const auto tree = snapshot(dir.path());
        const std::string state_text = read_text(switch_data_folder() / "state.json");
        const auto said = not_settled(SwitchSession::open(switch_context()));
        ASSERT_TRUE(said);
        EXPECT_NE(said->find((dir.path() / "app").string()), std::string::npos) << *said;
        EXPECT_EQ(snapshot(dir.path()), tree);
        EXPECT_EQ(read_text(switch_data_folder() / "state.json"), state_text);
        EXPECT_FALSE(fs::exists(switch_data_folder() / file_name));
        EXPECT_EQ(read_text(dir.path() / "app" / "a.ini"), "B a");
    }
    empty_folder(switch_data_folder());
}

// The clearing a switch leaves for after its answer, cut off before it began (the process that was to
// run it was killed): the entries it parked are nobody's files. The edit check does not count them,
// and the next switch finishes the clearing before it plans, so it neither keeps them as leftovers nor
// takes them for a backup, and ends exactly as after a clearing that ran.
TEST(ClearingAfterTheAnswer, LeftUndoneItIsFinishedBeforeTheNextSwitch) {
    switch_context().text_language->choose(UiLanguage::English);
    empty_folder(switch_data_folder());
    TempFolder reference_dir, dir;
    Scenario reference(reference_dir.path());
    ASSERT_TRUE(reference.switch_to_x());
    const auto reference_back = activate_in_session(reference.programs, reference.state, program_id, y_set, false);
    ASSERT_TRUE(reference_back) << reference_back.error().message;
    const auto note_of_the_reference = [&](const std::string& note) {
        std::string same = note;
        const std::string root = dir.path().string(), reference_root = reference_dir.path().string();
        for (auto at = same.find(root); at != std::string::npos; at = same.find(root)) same.replace(at, root.size(), reference_root);
        return same;
    };

    Scenario scenario(dir.path());
    const fs::path managed = dir.path() / "app" / ".quendrel";
    {
        const auto session = SwitchSession::open(switch_context());
        ASSERT_TRUE(session) << session.error();
        auto switched = activate_set(session.value(), scenario.programs, scenario.state, program_id, x_set, false);
        ASSERT_TRUE(switched) << switched.error().message;
        ASSERT_TRUE(switched.value().clean_up);
        switched.value().clean_up->leave_to_child();
    }
    // The answer's record is durable; the parked entries and the placed journal wait.
    EXPECT_EQ(state_on_disk(), scenario.state);
    EXPECT_TRUE(fs::exists(switch_data_folder() / placed_journal_file_name));
    for (const char* parked : {"b.ini.old", "d.ini.old", "gone.old"}) EXPECT_TRUE(fs::exists(managed / parked)) << parked;
    EXPECT_TRUE(list_changed_files(switch_context(), scenario.programs, scenario.state, program_id, std::nullopt).empty());

    const auto session = SwitchSession::open(switch_context());
    ASSERT_TRUE(session) << session.error();
    ASSERT_FALSE(session.value().recovered().empty());
    EXPECT_TRUE(session.value().recovered().front().starts_with("An interrupted switch was completed:"))
        << session.value().recovered().front();
    auto back = cleaned_up(activate_set(session.value(), scenario.programs, scenario.state, program_id, y_set, false));
    ASSERT_TRUE(back) << back.error().message;
    std::vector<std::string> notes;
    for (const auto& note : back.value().notes) notes.push_back(note_of_the_reference(note));
    EXPECT_EQ(notes, reference_back.value().notes);
    EXPECT_FALSE(journal_left());
    EXPECT_EQ(snapshot(dir.path()), snapshot(reference_dir.path()));
    EXPECT_EQ(state_on_disk(), scenario.state);
}

}  // namespace
}  // namespace quendrel::testing
