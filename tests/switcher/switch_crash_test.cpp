#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "base/ui_language.h"
#include "model/state_file.h"
#include "switch_scenario.h"
#include "switcher/edit_detection.h"
#include "switcher/pending_clean_up.h"
#include "switcher/switch_journal_file.h"
#include "tree_snapshot.h"

namespace quendrel {
namespace {

using namespace quendrel::testing;

State state_on_disk() {
    auto loaded = load_state(switch_context());
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded ? loaded.value().state : State{};
}

bool journal_left() {
    auto found = find_journal(switch_context());
    return !found || found.value().has_value();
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
void expect_message_true(const SwitchSession& session, bool finished, const std::string& context) {
    if (session.recovered().empty()) return;
    const std::string& said = session.recovered().front();
    if (finished) {
        EXPECT_TRUE(said.starts_with("An interrupted switch was completed:")) << context << ": " << said;
    } else {
        EXPECT_TRUE(said.starts_with("An interrupted switch to \u201cX\u201d for Game was undone;")) << context << ": " << said;
    }
}

// The process dies at every step of a switch in turn (the file operations stop there, so nothing of
// the in-memory undo runs); the next start must leave the files exactly as before or exactly as after
// the switch, with state.json saying which.
// Also with folders the user has made read-only: the write permission the switch takes is given back.
struct CrashStart {
    Id set;
    bool read_only;
};

class SwitchCrash : public ::testing::TestWithParam<CrashStart> {};

TEST_P(SwitchCrash, TheNextStartLeavesTheFilesAsBeforeOrAsAfterAndStateJsonSaysWhich) {
    TempFolder reference_dir;
    Scenario reference(reference_dir.path(), GetParam().set, GetParam().read_only);
    std::size_t steps = 0;
    {
        FaultyContext ops(switch_context());
        const auto done = reference.switch_to_x(ops.core());
        ASSERT_TRUE(done) << done.error().message;
        steps = ops->call_count();
    }
    const auto after = snapshot(reference_dir.path());
    ASSERT_GT(steps, 50u);

    std::size_t undone = 0, finished = 0;
    for (std::size_t step = 1; step <= steps; ++step) {
        TempFolder dir;
        Scenario scenario(dir.path(), GetParam().set, GetParam().read_only);
        const auto before = snapshot(dir.path());
        const State state_before = state_on_disk();
        ASSERT_EQ(state_before, scenario.state);
        {
            FaultyContext ops(switch_context());
            ops->cut_power_at(step);
            (void)scenario.switch_to_x(ops.core());
        }
        const auto started = SwitchSession::open(switch_context());
        ASSERT_TRUE(started) << "step " << step << ": " << started.error();
        EXPECT_FALSE(journal_left()) << "step " << step;
        const auto tree = snapshot(dir.path());
        if (tree == before) {
            ++undone;
            EXPECT_EQ(state_on_disk(), state_before) << "step " << step;
        } else {
            ++finished;
            EXPECT_EQ(tree, after) << "step " << step;
            EXPECT_EQ(state_on_disk(), reference.state) << "step " << step;
        }
        expect_message_true(started.value(), tree != before, "step " + std::to_string(step));
    }
    // Both ends are reached: early cuts are undone, late ones finished.
    EXPECT_GT(undone, steps / 2);
    EXPECT_GT(finished, 0u);
}

// The cuts that leave a world of their own: a cut at a call that only looks leaves what the cut at the
// call before it left. So the first call, and each call after one that changes or flushes something.
std::vector<std::size_t> telling_cuts(const std::vector<FileOpCall>& calls) {
    const auto only_looks = [](FileOp op) {
        switch (op) {
        case FileOp::EntryInfo: case FileOp::ResolvedInfo: case FileOp::ResolveLinks: case FileOp::ListFolder:
        case FileOp::ReadFile: case FileOp::ReadBlocks: case FileOp::ReadLink: case FileOp::OpenFolder:
        case FileOp::SameBytes: case FileOp::FileInfo:
            return true;
        default:
            return false;
        }
    };
    std::vector<std::size_t> cuts{1};
    for (std::size_t call = 1; call < calls.size(); ++call) {
        if (!only_looks(calls[call - 1].op)) cuts.push_back(call + 1);
    }
    return cuts;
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

// The process dies at every step of a switch, and the next start dies at every step of its recovery
// in turn; a third start must end in the same decision: the files wholly as before or wholly as after
// (the sets' own files among them, byte for byte), state.json naming which, and a true message.
TEST(SwitchDoubleCrash, ACrashDuringRecoveryEndsInTheSameDecision) {
    switch_context().text_language.store(UiLanguage::English);
    TempFolder reference_dir;
    empty_folder(switch_data_folder());
    SetToSet reference(reference_dir.path());
    std::vector<std::size_t> first_cuts;
    {
        FaultyContext ops(switch_context());
        const auto done = reference.switch_to_x(ops.core());
        ASSERT_TRUE(done) << done.error().message;
        first_cuts = telling_cuts(ops->calls());
    }
    const auto after = snapshot(reference_dir.path());

    TempFolder dir;
    empty_folder(switch_data_folder());
    SetToSet scenario(dir.path());
    const auto before = snapshot(dir.path());
    const State state_before = state_on_disk();
    const SavedFolder start_files(dir.path()), start_data(switch_data_folder());
    using World = std::pair<TreeSnapshot, TreeSnapshot>;
    const auto world = [&] { return World{snapshot(dir.path()), snapshot(switch_data_folder())}; };
    std::set<World> crashed;  // many cuts leave the same world behind
    std::size_t recoveries = 0, undone = 0, finished = 0;
    for (std::size_t first_cut : first_cuts) {
        start_files.put_back();
        start_data.put_back();
        scenario.state = state_before;
        {
            FaultyContext ops(switch_context());
            ops->cut_power_at(first_cut);
            (void)scenario.switch_to_x(ops.core());
        }
        if (!crashed.insert(world()).second) continue;
        const SavedFolder files(dir.path()), data(switch_data_folder());
        std::vector<std::size_t> second_cuts;
        {
            FaultyContext ops(switch_context());
            ASSERT_TRUE(SwitchSession::open(ops.core())) << "cut " << first_cut;
            second_cuts = telling_cuts(ops->calls());
        }
        ++recoveries;
        std::set<World> crashed_again;
        for (std::size_t second_cut : second_cuts) {
            const std::string context = "cuts " + std::to_string(first_cut) + ", " + std::to_string(second_cut);
            files.put_back();
            data.put_back();
            {
                FaultyContext ops(switch_context());
                ops->cut_power_at(second_cut);
                (void)SwitchSession::open(ops.core());
            }
            if (!crashed_again.insert(world()).second) continue;
            const auto third_start = SwitchSession::open(switch_context());
            ASSERT_TRUE(third_start) << context << ": " << third_start.error();
            EXPECT_FALSE(journal_left()) << context;
            const auto tree = snapshot(dir.path());
            if (tree == before) {
                ++undone;
                EXPECT_EQ(state_on_disk(), state_before) << context;
            } else {
                ++finished;
                ASSERT_EQ(tree, after) << context;
                EXPECT_EQ(state_on_disk(), reference.state) << context;
            }
            expect_message_true(third_start.value(), tree != before, context);
        }
    }
    EXPECT_GT(recoveries, 10u);
    EXPECT_GT(undone, 0u);
    EXPECT_GT(finished, 0u);
}

INSTANTIATE_TEST_SUITE_P(FromSetAndFromDefault, SwitchCrash,
                         ::testing::Values(CrashStart{y_set, false}, CrashStart{default_set, false},
                                           CrashStart{y_set, true}));


// The clearing a switch leaves for after its answer, cut off before it began (the process that was to
// run it was killed): the entries it parked are nobody's files. The edit check does not count them,
// and the next switch finishes the clearing before it plans, so it neither keeps them as leftovers nor
// takes them for a backup, and ends exactly as after a clearing that ran.
TEST(ClearingAfterTheAnswer, LeftUndoneItIsFinishedBeforeTheNextSwitch) {
    switch_context().text_language.store(UiLanguage::English);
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
}  // namespace quendrel
