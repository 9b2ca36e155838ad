// What changes between a switch cut short and the next start decides nothing of its journal but what
// the journal records and the disk show: a targets' folder that is not there makes the journal wait
// (under its program's names, its program's switches refused with the reason, the other programs
// switching, tried again at every start) until it is back, and a program or target taken out of
// config.json takes nothing from it. Either way the files end wholly as before or wholly as after the
// switch, state.json saying which, the read-only folder read-only again, and the Default set gives
// every original back.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "model/state_file.h"
#include "switch_scenario.h"
#include "switcher/switch_journal_file.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

constexpr Id editor = 200, editor_default = 202, dark = 203;

State state_on_disk() {
    auto loaded = load_state(switch_context());
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded ? loaded.value().state : State{};
}

bool journal_kept_aside() {
    for (const auto& entry : fs::directory_iterator(switch_data_folder())) {
        if (entry.path().filename().native().find(".broken-") != std::string::npos) return true;
    }
    return false;
}

void empty_data_folder() {
    for (const auto& entry : fs::directory_iterator(switch_data_folder())) fs::remove_all(entry.path());
}

std::uint32_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// The live entries of a folder of targets, without the helpers beside them.
TreeSnapshot live_entries(const fs::path& app) {
    TreeSnapshot live = snapshot(app);
    std::erase_if(live, [](const auto& entry) { return entry.first.starts_with(".quendrel"); });
    return live;
}

// Where the switch from Y to X stops: at the first call of `op` on `path` below the Scenario's folder,
// the power goes. The journal is written and nothing changed yet; set version moved aside and the new
// one not yet in its place; every item placed and recorded, the clearing under way.
struct Stop {
    const char* name;
    FileOp op;
    const char* path;
};
const Stop stops[] = {
    {"journal_written", FileOp::SetMode, "app"},
    {"mid_placing", FileOp::Rename, "app/.quendrel/b.ini.new"},
    {"clearing", FileOp::RemoveFile, "app/.quendrel/b.ini.old"},
};

// Scenario's Game, read-only, with Y active, and Editor beside it with its file elsewhere.
class ChangedSinceCrash : public ::testing::Test {
protected:
    void SetUp() override {
        switch_context().text_language->choose(UiLanguage::English);
        empty_data_folder();
    }
    void TearDown() override { empty_data_folder(); }

    struct World {
        explicit World(const fs::path& root, const fs::path& elsewhere) : scenario(root, y_set, true) {
            write_text(elsewhere / "e.ini", "light");
            write_text(elsewhere / "Dark" / "e.ini", "dark");
            programs = scenario.programs;
            programs.push_back({editor, "Editor", {file_target(201, elsewhere / "e.ini")},
                                {config_set(editor_default, "Default", {}),
                                 config_set(dark, "Dark", {{201, elsewhere / "Dark" / "e.ini"}})}});
            keep_config_on_disk(programs);
        }
        Scenario scenario;
        std::vector<Program> programs;
    };

    // The files of a switch to X that went through, and the state it recorded.
    struct Reference {
        TreeSnapshot after;
        State state;
        TreeSnapshot originals;  // the live entries while Default is active
    };
    static Reference reference() {
        TempFolder dir, elsewhere;
        World world(dir.path(), elsewhere.path());
        Reference made;
        EXPECT_TRUE(world.scenario.switch_to_x());
        made.after = snapshot(dir.path());
        made.state = world.scenario.state;
        EXPECT_TRUE(activate_in_session(world.programs, world.scenario.state, program_id, default_set, false));
        made.originals = live_entries(dir / "app");
        empty_data_folder();
        return made;
    }

    // Stops the switch of `world` to X at `stop`; answers the files before it.
    static TreeSnapshot stopped(World& world, const fs::path& root, const Stop& stop) {
        const auto before = snapshot(root);
        FaultyContext ops(switch_context());
        ops->before_matching(stop.op, root / stop.path, [&ops] { ops->cut_power_at(1); });
        // Once placed, the switch answers before its clearing, which the power cut stops.
        (void)world.scenario.switch_to_x(ops.core());
        EXPECT_TRUE(journal_left()) << stop.name;
        return before;
    }

    // The start after the folder is back settles the journal: the files are wholly as before or as
    // after the switch, state.json says which, and Default then gives every original back with the
    // folder read-only again.
    static void expect_settled_and_default_whole(World& world, const fs::path& root, const TreeSnapshot& before,
                                                 const State& state_before, const Reference& ref,
                                                 const std::string& context) {
        {
            const auto started = SwitchSession::open(switch_context());
            ASSERT_TRUE(started) << context << ": " << started.error();
            EXPECT_TRUE(started.value().waiting().empty()) << context << ": " << *not_settled(started);
        }
        EXPECT_FALSE(journal_left()) << context;
        EXPECT_FALSE(journal_kept_aside()) << context;
        const auto now = snapshot(root);
        EXPECT_TRUE(now == before || now == ref.after) << context;
        EXPECT_EQ(state_on_disk().active.at(program_id), now == before ? state_before.active.at(program_id)
                                                                       : ref.state.active.at(program_id))
            << context;
        State state = state_on_disk();
        const auto to_default = activate_in_session(world.programs, state, program_id, default_set, false);
        ASSERT_TRUE(to_default) << context << ": " << to_default.error().message;
        EXPECT_EQ(live_entries(root / "app"), ref.originals) << context;
        EXPECT_EQ(mode_of(root / "app") & 0222, 0u) << context;
    }
};

// How the targets' folder is not there at the next start, and how it comes back: renamed for a while,
// or a drive not mounted yet, whose empty mount point is there; a file in its place; a folder that
// cannot be read.
struct Absence {
    const char* name;
    std::function<void(const fs::path& app)> away;
    std::function<void(const fs::path& app)> back;
    std::function<void(FaultyFileOps& ops, const fs::path& app)> meanwhile;
    const char* said;  // what the reason says of `app`
};

TEST_F(ChangedSinceCrash, ATargetsFolderThatIsNotThereKeepsTheJournalWaitingUntilItIsBack) {
    const Reference ref = reference();
    const auto renamed = [](const fs::path& app) { fs::rename(app, app.parent_path() / "app.elsewhere"); };
    const auto renamed_back = [](const fs::path& app) { fs::rename(app.parent_path() / "app.elsewhere", app); };
    const Absence absences[] = {
        {"renamed", renamed, renamed_back, nullptr, " is not there"},
        {"a_file_in_its_place",
         [&](const fs::path& app) {
             renamed(app);
             write_text(app, "not a folder");
         },
         [&](const fs::path& app) {
             fs::remove(app);
             renamed_back(app);
         },
         nullptr, ": Not found."},
        {"unreadable", [](const fs::path&) {}, [](const fs::path&) {},
         [](FaultyFileOps& ops, const fs::path& app) { ops.fail_matching(FileOp::OpenFolder, app, EIO); },
         ": The drive reported an input/output error."},
    };
    for (const Stop& stop : stops) {
        for (const Absence& absence : absences) {
            const std::string context = std::string(stop.name) + ", " + absence.name;
            empty_data_folder();
            TempFolder dir, elsewhere;
            World world(dir.path(), elsewhere.path());
            const fs::path app = dir / "app";
            const State state_before = state_on_disk();
            const auto before = stopped(world, dir.path(), stop);
            absence.away(app);
            const auto left = snapshot(dir.path());
            const fs::path waits_as = switch_data_folder() / waiting_journal_names(program_id).unplaced;
            const fs::path placed_waits_as = switch_data_folder() / waiting_journal_names(program_id).placed;
            for (int start = 0; start < 2; ++start) {
                FaultyContext ops(switch_context());
                if (absence.meanwhile) absence.meanwhile(ops.get(), app);
                const auto session = SwitchSession::open(ops.core());
                ASSERT_TRUE(session) << context << ": " << session.error();
                ASSERT_EQ(session.value().waiting().size(), 1u) << context;
                const WaitingJournal& waiting = session.value().waiting().front();
                EXPECT_EQ(waiting.program, program_id) << context;
                EXPECT_NE(waiting.reason.find(app.native() + absence.said), std::string::npos)
                    << context << ": " << waiting.reason;
                EXPECT_NE(waiting.reason.find("stays, and the next start tries again"), std::string::npos)
                    << context << ": " << waiting.reason;
                EXPECT_TRUE(fs::exists(waits_as) || fs::exists(placed_waits_as)) << context;
                EXPECT_FALSE(journal_kept_aside()) << context;
                State state = state_on_disk();
                if (start == 0) {
                    const auto editor_switched = activate_set(session.value(), world.programs, state, editor, dark, false);
                    ASSERT_TRUE(editor_switched) << context << ": " << editor_switched.error().message;
                    EXPECT_EQ(read_text(elsewhere / "e.ini"), "dark") << context;
                }
                const auto to_default = activate_set(session.value(), world.programs, state, program_id, default_set, false);
                ASSERT_FALSE(to_default) << context;
                EXPECT_EQ(to_default.error().message, waiting.reason) << context;
                EXPECT_EQ(snapshot(dir.path()), left) << context;
            }
            absence.back(app);
            expect_settled_and_default_whole(world, dir.path(), before, state_before, ref, context);
            if (HasFailure()) return;
        }
    }
}

// How config.json is between the crash and the next start: without the program (removed in the
// window, or a config.json restored from elsewhere), or with the program but not the targets the
// switch took. The next start settles the journal all the same; once config.json is as before, the
// program switches on.
struct ConfigChange {
    const char* name;
    std::function<void(std::vector<Program>&)> change;
};

TEST_F(ChangedSinceCrash, AProgramOrTargetTakenOutOfConfigJsonTakesNothingFromTheJournal) {
    const Reference ref = reference();
    const ConfigChange changes[] = {
        {"the_program_taken_out",
         [](std::vector<Program>& programs) { std::erase_if(programs, [](const Program& p) { return p.id == program_id; }); }},
        {"its_targets_taken_out",
         [](std::vector<Program>& programs) {
             for (Program& program : programs) {
                 if (program.id != program_id) continue;
                 program.targets.clear();
                 for (ConfigSet& set : program.sets) set.files.clear();
             }
         }},
    };
    for (const Stop& stop : stops) {
        for (const ConfigChange& change : changes) {
            const std::string context = std::string(stop.name) + ", " + change.name;
            empty_data_folder();
            TempFolder dir, elsewhere;
            World world(dir.path(), elsewhere.path());
            const State state_before = state_on_disk();
            const auto before = stopped(world, dir.path(), stop);
            const fs::path config = switch_data_folder() / "config.json";
            const std::string whole = read_text(config);
            std::vector<Program> changed = world.programs;
            change.change(changed);
            keep_config_on_disk(changed);

            {
                const auto started = SwitchSession::open(switch_context());
                ASSERT_TRUE(started) << context << ": " << started.error();
                EXPECT_TRUE(started.value().waiting().empty()) << context << ": " << *not_settled(started);
            }
            EXPECT_FALSE(journal_left()) << context;
            EXPECT_FALSE(journal_kept_aside()) << context;
            write_text(config, whole);
            expect_settled_and_default_whole(world, dir.path(), before, state_before, ref, context);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace quendrel::testing
