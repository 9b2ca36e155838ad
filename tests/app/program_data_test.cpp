// The program users run, with data folders as users and killed runs leave them: mistakes in
// config.json, a legacy data folder, temporary files of runs that died.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/config_file.h"
#include "platform/child_process.h"
#include "platform/fake/fake_termination.h"
#include "platform/fake/faulty_file_ops.h"
#include "support/access_lists.h"
#include "support/clearing.h"
#include "support/local_users.h"
#include "support/case_name.h"
#include "support/root_cases.h"
#include "support/temp_folder.h"
#include "switcher/activate_set.h"
#include "switcher/switch_session.h"
#include "switcher/tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exit_code;
    std::string output;  // standard output and error
};

class ProgramData : public ::testing::Test {
protected:
    void SetUp() override {
        write_text(live, "original");
        write_text(files / "A.ini", "A");
        write_text(files / "B.ini", "B");
    }

    // Game with one target and the sets Default (3), A (4) and B (5); `spoil` changes the text.
    std::string config_json(const std::string& target_path, int b_set = 5) const {
        return R"({"version": 2, "next_id": 5, "language": "en", "programs": [{"id": 1, "name": "Game",
  "targets": [{"id": 2, "path": ")" + target_path + R"(", "kind": "file"}],
  "sets": [{"id": 3, "name": "Default"},
           {"id": 4, "name": "A", "files": [{"target": 2, "path": ")" + (files / "A.ini").string() + R"("}]},
           {"id": )" + std::to_string(b_set) + R"(, "name": "B", "files": [{"target": 2, "path": ")" +
               (files / "B.ini").string() + R"("}]}]}]})";
    }

    // With `ask_about_edits`, the edit question comes where the program finds edits: with no display,
    // it is answered Cancel, and the switch fails.
    ProgramRun run(std::vector<std::string> args, const fs::path& data_folder, bool ask_about_edits = false) const {
        std::vector<std::string> command{QUENDREL_PROGRAM};
        command.insert(command.end(), args.begin(), args.end());
        if (!ask_about_edits) command.push_back("--skip-edits");
        command.insert(command.end(), {"--data-dir", data_folder.string()});
        ChildProcess child(command,
                           {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR=" + runtime.path().string(),
                            "XDG_CONFIG_HOME=" + (home / ".config").string(), "HOME=" + home.path().string()},
                           true);
        child.close_input();
        std::string output = child.read_all();
        const int exit_code = child.wait();
        EXPECT_TRUE(wait_until_cleared(data_folder));
        return {exit_code, std::move(output)};
    }

    TempFolder files, data, runtime, home;
    fs::path live = files / "app" / "game.ini";
};

TEST_F(ProgramData, AnActivationThatNeedsABadRecordIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        std::string config;
        std::string why;
    };
    const Case cases[] = {
        {"two sets share an id", config_json(live.string(), 4),
         "The config set \u201cB\u201d of \u201cGame\u201d has the id 4, as the config set \u201cA\u201d of "
         "\u201cGame\u201d does."},
        {"NUL in the target's path", config_json(live.string() + "\\u0000"),
         "The path " + live.string() + "\\u0000 of \u201cGame\u201d contains a control character."},
    };
    for (const Case& c : cases) {
        write_text(data / "config.json", c.config);
        const ProgramRun done = run({"--activate", "Game", "B"}, data.path());
        EXPECT_EQ(done.exit_code, 1) << c.name;
        EXPECT_NE(done.output.find("The files of \u201cGame\u201d are not switched until " +
                                   (data / "config.json").string() + " is corrected: " + c.why),
                  std::string::npos)
            << c.name << ": " << done.output;
        EXPECT_EQ(read_text(live), "original") << c.name;
        EXPECT_FALSE(fs::exists(files / "app" / ".quendrel")) << c.name;
        EXPECT_FALSE(fs::exists(data / "state.json")) << c.name;
        EXPECT_EQ(read_text(data / "config.json"), c.config) << c.name;
    }
}

// The legacy folder that is moved into place is the one beside the folder --data-dir names.
TEST_F(ProgramData, TheDataDirIsKnownBeforeTheLegacyFolderIsMoved) {
    const fs::path chosen = data / "chosen" / "Quendrel";
    write_text(data / "chosen" / "Brisvane" / "config.json", config_json(live.string()));
    write_text(home / ".config" / "Brisvane" / "config.json", "{\"version\": 2}");

    const ProgramRun done = run({"--activate", "Game", "A"}, chosen);
    EXPECT_EQ(done.exit_code, 0) << done.output;
    EXPECT_EQ(read_text(live), "A");
    EXPECT_TRUE(fs::exists(chosen / "state.json"));
    EXPECT_FALSE(fs::exists(data / "chosen" / "Brisvane"));
    EXPECT_EQ(read_text(home / ".config" / "Brisvane" / "config.json"), "{\"version\": 2}");
    EXPECT_FALSE(fs::exists(home / ".config" / "Quendrel"));
}

// The data folder and its files are the user's alone: no other user can read what state.json and
// fingerprints.cache tell of the user's files, or take the switch lock. A folder made is closed to
// others; one found open, and its files, are closed.
TEST_F(ProgramData, TheDataFolderAndItsFilesAreClosedToOtherUsers) {
    const auto mode = [](const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::mask; };
    const fs::path made = data / "made" / "Quendrel";
    const ProgramRun first = run({"--activate", "Game", "A"}, made);
    EXPECT_EQ(first.exit_code, 1) << first.output;  // nothing to switch yet: there is no config.json
    EXPECT_EQ(mode(made), fs::perms::owner_all);

    fs::permissions(made, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    write_text(made / "config.json", config_json(live.string()));
    write_text(made / "notes.txt", "the user's");
    fs::permissions(made / "notes.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                            fs::perms::others_read);
    const ProgramRun switched = run({"--activate", "Game", "A"}, made);
    ASSERT_EQ(switched.exit_code, 0) << switched.output;
    EXPECT_EQ(read_text(live), "A");
    EXPECT_EQ(mode(made), fs::perms::owner_all);
    std::vector<std::string> closed;
    for (const auto& entry : fs::directory_iterator(made)) {
        EXPECT_EQ(mode(entry.path()) & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
            << entry.path();
        closed.push_back(entry.path().filename().native());
    }
    std::ranges::sort(closed);
    EXPECT_EQ(closed, (std::vector<std::string>{"config.json", "fingerprints.cache", "notes.txt", "state.json",
                                                "switch.lock"}));
    EXPECT_EQ(read_text(made / "notes.txt"), "the user's");
}

// A data folder that others can change is refused before anything in it is read, with nothing switched
// and nothing written: one that another user made first, one every user can write, one whose access list
// lets another user write.
TEST_F(ProgramData, ADataFolderThatOthersCanChangeIsRefused) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string why;
        bool needs_root = false;
    };
    const Case cases[] = {
        {"made by another user", [&] { ASSERT_EQ(::chown(data.path().c_str(), other_user, other_user), 0); },
         "it belongs to another user", true},
        {"every user can write to it", [&] { fs::permissions(data.path(), fs::perms::all); },
         "every user can write to it"},
        {"its access list lets another user write",
         [&] { ASSERT_TRUE(set_access_entries(data.path(), "u:" + std::to_string(other_user) + ":rwx")); },
         "the user daemon can write to it"},
    };
    for (const Case& c : cases) {
        if (c.needs_root && ::geteuid() != 0) continue;
        fs::permissions(data.path(), fs::perms::owner_all);
        ASSERT_EQ(::chown(data.path().c_str(), ::geteuid(), ::getegid()), 0);
        ASSERT_TRUE(remove_access_entries(data.path()));
        write_text(data / "config.json", config_json(live.string()));
        c.arrange();
        const auto config_before = fs::symlink_status(data / "config.json").permissions();
        const ProgramRun done = run({"--activate", "Game", "A"}, data.path());
        EXPECT_EQ(done.exit_code, 1) << c.name;
        EXPECT_NE(done.output.find("The data folder " + data.path().native() + " cannot be used: " + c.why + "."),
                  std::string::npos)
            << c.name << ": " << done.output;
        EXPECT_EQ(read_text(live), "original") << c.name;
        EXPECT_FALSE(fs::exists(data / "state.json")) << c.name;
        EXPECT_EQ(read_text(data / "config.json"), config_json(live.string())) << c.name;
        EXPECT_EQ(fs::symlink_status(data / "config.json").permissions(), config_before) << c.name;
    }
    skip_unless_root_ran_all("a folder another user made");
}

// Game's switch to A was cut short right after it put A's copy in place in its read-only folder, the
// original then at the staged copy's name, and the folder is not there at the next starts (a drive not
// mounted yet, a folder renamed for a while). Each start says why Game waits, whichever program it was
// started for: Editor switches, told so; Game's switches, Default's too, are refused and change
// nothing. Once the folder is back, the next start undoes the switch: the original is live again, the
// folder read-only, and Default says so.
TEST_F(ProgramData, AJournalThatWaitsHoldsUpOnlyItsOwnProgram) {
    const fs::path e_ini = files / "editor" / "e.ini";
    write_text(e_ini, "light");
    write_text(files / "dark.ini", "dark");
    const std::string game = config_json(live.string());
    write_text(data / "config.json",
               game.substr(0, game.size() - 2) + R"(, {"id": 6, "name": "Editor", "targets": [{"id": 7, "path": ")" +
                   e_ini.string() + R"(", "kind": "file"}], "sets": [{"id": 8, "name": "Default"},
           {"id": 9, "name": "Dark", "files": [{"target": 7, "path": ")" +
                   (files / "dark.ini").string() + R"("}]}]}]})");
    const fs::path app = live.parent_path();
    fs::permissions(app, fs::perms::owner_write, fs::perm_options::remove);
    {
        const auto real = make_system_file_ops();
        FaultyFileOps ops(*real);
        const CoreContext core{system_clock(), ops, unrequested_termination(), data.path()};
        const auto config = load_config(core);
        ASSERT_TRUE(config) << config.error();
        ops.before_matching(FileOp::Rename, app / ".quendrel" / "game.ini.new", [&ops] { ops.stop_at(1); });
        const auto session = SwitchSession::open(core);
        ASSERT_TRUE(session) << session.error();
        State state;
        ASSERT_FALSE(activate_set(session.value(), config.value().config.programs, state, 1, 4, false));
    }
    ASSERT_EQ(read_text(live), "A");
    ASSERT_EQ(read_text(app / ".quendrel" / "game.ini.new"), "original");
    const fs::path away = files / "app.elsewhere";
    fs::rename(app, away);
    const fs::path waits_as = data / "switch-journal.waiting-1.json";
    const std::string why = "(the folder " + app.native() + " is not there); nothing was changed. Its journal " +
                            waits_as.native() + " stays, and the next start tries again.";

    const ProgramRun editor = run({"--activate", "Editor", "Dark"}, data.path());
    EXPECT_EQ(editor.exit_code, 0) << editor.output;
    EXPECT_EQ(read_text(e_ini), "dark");
    EXPECT_NE(editor.output.find(why), std::string::npos) << editor.output;
    const auto left = snapshot(away);
    const ProgramRun refused = run({"--activate", "Game", "Default"}, data.path());
    EXPECT_EQ(refused.exit_code, 1) << refused.output;
    EXPECT_NE(refused.output.find(why), std::string::npos) << refused.output;
    EXPECT_EQ(snapshot(away), left);
    EXPECT_TRUE(fs::exists(waits_as));

    fs::rename(away, app);
    const ProgramRun back = run({"--activate", "Game", "Default"}, data.path());
    EXPECT_EQ(back.exit_code, 0) << back.output;
    EXPECT_NE(back.output.find("An interrupted switch to \u201cA\u201d for Game was undone"), std::string::npos)
        << back.output;
    EXPECT_FALSE(fs::exists(waits_as));
    EXPECT_EQ(read_text(live), "original");
    EXPECT_EQ(fs::status(app).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(read_text(e_ini), "dark");
}

// Set A is live in Game's read-only folder when the folder goes away (a drive not mounted yet, a
// folder renamed for a while), with no switch cut short. Default, and B, would have to put back or
// move aside what lies in that folder: each fails, naming it, makes no folder in its place and leaves
// state.json naming A. Once the folder is back, Default gives the original back.
TEST_F(ProgramData, ASwitchOverASetVersionWhoseFolderIsNotThereFailsAndNamesIt) {
    write_text(data / "config.json", config_json(live.string()));
    const fs::path app = live.parent_path();
    fs::permissions(app, fs::perms::owner_write, fs::perm_options::remove);
    const ProgramRun to_a = run({"--activate", "Game", "A"}, data.path());
    ASSERT_EQ(to_a.exit_code, 0) << to_a.output;
    const std::string state_with_a = read_text(data / "state.json");
    const fs::path away = files / "app.elsewhere";
    fs::rename(app, away);
    const auto left = snapshot(files.path());
    for (const char* set : {"Default", "B"}) {
        const ProgramRun refused = run({"--activate", "Game", set}, data.path());
        EXPECT_EQ(refused.exit_code, 1) << set << ": " << refused.output;
        EXPECT_NE(refused.output.find(app.native() + ": The folder is not there, yet state.json records a config "
                                                     "set's version at " + live.native()),
                  std::string::npos)
            << set << ": " << refused.output;
        EXPECT_EQ(snapshot(files.path()), left) << set;
        EXPECT_EQ(read_text(data / "state.json"), state_with_a) << set;
    }
    fs::rename(away, app);
    const ProgramRun back = run({"--activate", "Game", "Default"}, data.path());
    EXPECT_EQ(back.exit_code, 0) << back.output;
    EXPECT_EQ(read_text(live), "original");
}

// What a run killed while writing a data file left is removed by the next start; the files of runs
// that are still going, and everything else, stay.
TEST_F(ProgramData, TemporaryFilesOfDeadRunsAreRemovedAtStart) {
    write_text(data / "config.json", config_json(live.string()));
    ChildProcess ended({"true"});
    const int dead = [&] {
        ended.close_input();
        EXPECT_EQ(ended.wait(), 0);
        return ended.process_id();
    }();
    const std::string running = std::to_string(::getpid());
    const std::vector<std::string> stale = {"state.json." + std::to_string(dead) + ".tmp",
                                            "switch-journal.json." + std::to_string(dead) + ".tmp",
                                            "config.json." + std::to_string(dead) + ".tmp"};
    const std::vector<std::string> kept = {"state.json." + running + ".tmp", "notes." + std::to_string(dead) + ".tmp",
                                           "state.json.0" + std::to_string(dead) + ".tmp", "state.json.x.tmp"};
    for (const auto& name : stale) write_text(data / name, "half");
    for (const auto& name : kept) write_text(data / name, "keep");

    const ProgramRun done = run({"--activate", "Game", "A"}, data.path());
    EXPECT_EQ(done.exit_code, 0) << done.output;
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(data / name)) << name;
    for (const auto& name : kept) EXPECT_EQ(read_text(data / name), "keep") << name;
}

// Set A is live on a file and a folder when state.json goes missing or bad (or, in the last cases,
// when the user has changed A's live file too): a switch to B and back to Default gives back the
// originals, and no byte of the originals or of the sets is lost.
struct UnusableState {
    const char* name;
    std::function<void(const fs::path& state_json)> spoil;
    bool live_edited;
};

// Game with a file and a folder target, and sets A and B with versions of both.
class TwoTargets : public ProgramData {
protected:
    void SetUp() override {
        ProgramData::SetUp();
        write_text(profile / "p.txt", "original profile");
        for (const char* set : {"A", "B"}) {
            write_text(files / set / "game.ini", std::string(set) + " game");
            write_text(files / set / "profile" / "p.txt", std::string(set) + " profile");
        }
        write_text(data / "config.json", two_targets_json());
    }

    std::string two_targets_json() const {
        const auto version = [this](const char* set, const char* name) { return (files / set / name).string(); };
        return R"({"version": 2, "next_id": 6, "language": "en", "programs": [{"id": 1, "name": "Game",
  "targets": [{"id": 2, "path": ")" + live.string() + R"(", "kind": "file"},
              {"id": 3, "path": ")" + profile.string() + R"(", "kind": "folder"}],
  "sets": [{"id": 4, "name": "Default"},
           {"id": 5, "name": "A", "files": [{"target": 2, "path": ")" + version("A", "game.ini") + R"("},
                                             {"target": 3, "path": ")" + version("A", "profile") + R"("}]},
           {"id": 6, "name": "B", "files": [{"target": 2, "path": ")" + version("B", "game.ini") + R"("},
                                             {"target": 3, "path": ")" + version("B", "profile") + R"("}]}]}]})";
    }
    fs::path profile = files / "app" / "profile";
};

class UnusableStateWhileASetIsLive : public TwoTargets, public ::testing::WithParamInterface<UnusableState> {};

TEST_P(UnusableStateWhileASetIsLive, AnotherSetAndThenDefaultGiveBackTheOriginals) {
    const auto sets_before = snapshot(files / "A");
    const auto b_before = snapshot(files / "B");
    ASSERT_EQ(run({"--activate", "Game", "A"}, data.path()).exit_code, 0);
    if (GetParam().live_edited) write_text(live, "A game, changed by the user");
    GetParam().spoil(data / "state.json");

    const ProgramRun to_b = run({"--activate", "Game", "B"}, data.path());
    ASSERT_EQ(to_b.exit_code, 0) << to_b.output;
    EXPECT_EQ(read_text(live), "B game");
    const fs::path managed = files / "app" / ".quendrel";
    if (GetParam().live_edited) {
        const fs::path kept = managed / "game.ini.bakbv-2";
        EXPECT_EQ(read_text(kept), "A game, changed by the user");
        EXPECT_NE(to_b.output.find("state.json could not say what was live at " + live.string() +
                                   ", and it matched neither the backup of the original nor a config set's version: "
                                   "it was kept as " + kept.string() + ", and what is kept of the original stays as it is."),
                  std::string::npos)
            << to_b.output;
    } else {
        EXPECT_NE(to_b.output.find(live.string() + " held a config set's version, not the original;"), std::string::npos)
            << to_b.output;
    }
    EXPECT_NE(to_b.output.find(profile.string() + " held a config set's version, not the original;"), std::string::npos)
        << to_b.output;

    const ProgramRun to_default = run({"--activate", "Game", "Default"}, data.path());
    ASSERT_EQ(to_default.exit_code, 0) << to_default.output;
    EXPECT_EQ(read_text(live), "original");
    EXPECT_EQ(read_text(profile / "p.txt"), "original profile");
    EXPECT_EQ(snapshot(files / "A"), sets_before);
    EXPECT_EQ(snapshot(files / "B"), b_before);
    std::vector<std::string> in_managed;
    for (const auto& entry : fs::directory_iterator(managed)) in_managed.push_back(entry.path().filename().string());
    std::ranges::sort(in_managed);
    std::vector<std::string> expected{"game.ini.bakbv", "profile.bakbv"};
    if (GetParam().live_edited) expected.insert(expected.begin() + 1, "game.ini.bakbv-2");
    EXPECT_EQ(in_managed, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnusableStateWhileASetIsLive,
    ::testing::Values(
        UnusableState{"deleted", [](const fs::path& file) { fs::remove(file); }, false},
        UnusableState{"empty", [](const fs::path& file) { write_text(file, ""); }, false},
        UnusableState{"cut_short", [](const fs::path& file) { write_text(file, read_text(file).substr(0, 20)); }, false},
        UnusableState{"a_fingerprint_that_is_no_number",
                      [](const fs::path& file) { write_text(file, "{\"active\": {\"1\": 5}, \"applied\": {\"2\": \"x\"}}"); },
                      false},
        UnusableState{"naming_a_set_the_program_lacks",
                      [](const fs::path& file) { write_text(file, "{\"active\": {\"1\": 99}, \"applied\": {}}"); }, false},
        UnusableState{"an_old_copy_that_says_the_originals_are_live",
                      [](const fs::path& file) { write_text(file, "{\"active\": {}, \"applied\": {}}"); }, false},
        UnusableState{"deleted_with_the_live_file_changed", [](const fs::path& file) { fs::remove(file); }, true},
        UnusableState{"naming_a_set_the_program_lacks_with_the_live_file_changed",
                      [](const fs::path& file) { write_text(file, "{\"active\": {\"1\": 99}, \"applied\": {}}"); }, true}),
    testing::case_name);

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// What each target holds with a set live: "<set> game" and "<set> profile", or the originals.
std::pair<std::string, std::string> versions_of(const std::string& set) {
    if (set == "Default") return {"original", "original profile"};
    return {set + " game", set + " profile"};
}

// state.json restored from a copy made while set A was live, while another set's versions or the
// originals are: nobody edited anything, so the next switch asks nothing (with no display, a question
// would stop it), no set's file takes another version, and nothing is kept aside.
struct RestoredState {
    const char* name;
    const char* live;  // what is live when state.json comes back
    const char* next;  // the set the next switch puts in place
};

class StateRestoredWhileAnotherVersionIsLive : public TwoTargets,
                                               public ::testing::WithParamInterface<RestoredState> {};

TEST_P(StateRestoredWhileAnotherVersionIsLive, AsksNothingAndChangesNoSetsFile) {
    const RestoredState& c = GetParam();
    ASSERT_EQ(run({"--activate", "Game", "A"}, data.path()).exit_code, 0);
    const std::string while_a = read_text(data / "state.json");
    ASSERT_EQ(run({"--activate", "Game", c.live}, data.path()).exit_code, 0);
    write_text(data / "state.json", while_a);
    const auto a_before = snapshot(files / "A");
    const auto b_before = snapshot(files / "B");

    for (const std::string& set : {std::string(c.next), std::string("Default")}) {
        const ProgramRun done = run({"--activate", "Game", set}, data.path(), true);
        EXPECT_EQ(done.exit_code, 0) << set << ": " << done.output;
        EXPECT_EQ(std::pair(read_text(live), read_text(profile / "p.txt")), versions_of(set)) << set;
        EXPECT_EQ(snapshot(files / "A"), a_before) << set;
        EXPECT_EQ(snapshot(files / "B"), b_before) << set;
        EXPECT_EQ(names_in(files / "app" / ".quendrel"), (std::vector<std::string>{"game.ini.bakbv", "profile.bakbv"}))
            << set;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StateRestoredWhileAnotherVersionIsLive,
                         ::testing::Values(RestoredState{"another_set_live_then_default", "B", "Default"},
                                           RestoredState{"another_set_live_then_the_set_it_names", "B", "A"},
                                           RestoredState{"the_originals_live_then_another_set", "Default", "B"}),
                         testing::case_name);

// The program whose settings these are saves them while set A is live: in place, or as many programs
// do, into a new file renamed over the old one. Switches that drop the edits (--skip-edits) drop them
// however they were saved, switch after switch, and keep nothing of them. Where state.json is older
// than the files (restored from while A was live, though the originals are), what is live may be the
// user's edited original: that is kept aside, and the output says where.
struct SavedEdit {
    const char* name;
    bool by_rename;
    bool originals_live;
};

class EditsSavedWhileASetIsLive : public TwoTargets, public ::testing::WithParamInterface<SavedEdit> {
protected:
    void save_edits() const {
        for (const fs::path& file : {live, profile / "p.txt"}) {
            const std::string edited = read_text(file) + ", edited";
            if (GetParam().by_rename) {
                save_by_rename(file, edited);
            } else {
                write_text(file, edited);
            }
        }
    }
};

TEST_P(EditsSavedWhileASetIsLive, AreDroppedAsAskedUnlessTheyMayBeTheOriginals) {
    const SavedEdit& c = GetParam();
    ASSERT_EQ(run({"--activate", "Game", "A"}, data.path()).exit_code, 0);
    const std::string while_a = read_text(data / "state.json");
    if (c.originals_live) {
        ASSERT_EQ(run({"--activate", "Game", "Default"}, data.path()).exit_code, 0);
    }
    save_edits();
    if (c.originals_live) write_text(data / "state.json", while_a);
    const auto a_before = snapshot(files / "A");
    const auto b_before = snapshot(files / "B");

    const ProgramRun to_b = run({"--activate", "Game", "B"}, data.path());
    ASSERT_EQ(to_b.exit_code, 0) << to_b.output;
    EXPECT_EQ(std::pair(read_text(live), read_text(profile / "p.txt")), versions_of("B"));
    const fs::path managed = files / "app" / ".quendrel";
    std::vector<std::string> kept_aside{"game.ini.bakbv", "profile.bakbv"};
    if (c.originals_live) {
        kept_aside = {"game.ini.bakbv", "game.ini.bakbv-2", "profile.bakbv", "profile.bakbv-2"};
        for (const fs::path& target : {live, profile}) {
            const fs::path kept = managed / (target.filename().string() + ".bakbv-2");
            EXPECT_NE(to_b.output.find(target.string() + " did not hold what state.json recorded there (a config "
                                       "set's version or its edited copy): it may be the original, so it was kept "
                                       "as " + kept.string() + "."),
                      std::string::npos)
                << to_b.output;
        }
        EXPECT_EQ(read_text(managed / "game.ini.bakbv-2"), "original, edited");
        EXPECT_EQ(read_text(managed / "profile.bakbv-2" / "p.txt"), "original profile, edited");
    } else {
        EXPECT_EQ(to_b.output, "");
    }
    EXPECT_EQ(names_in(managed), kept_aside);

    for (const std::string set : {"A", "B", "A"}) {
        save_edits();
        const ProgramRun done = run({"--activate", "Game", set}, data.path());
        ASSERT_EQ(done.exit_code, 0) << done.output;
        EXPECT_EQ(done.output, "") << set;
        EXPECT_EQ(std::pair(read_text(live), read_text(profile / "p.txt")), versions_of(set)) << set;
        EXPECT_EQ(names_in(managed), kept_aside) << set;
    }
    EXPECT_EQ(snapshot(files / "A"), a_before);
    EXPECT_EQ(snapshot(files / "B"), b_before);
}

INSTANTIATE_TEST_SUITE_P(Table, EditsSavedWhileASetIsLive,
                         ::testing::Values(SavedEdit{"in_place", false, false}, SavedEdit{"by_rename", true, false},
                                           SavedEdit{"original_in_place_under_an_older_state", false, true},
                                           SavedEdit{"original_by_rename_under_an_older_state", true, true}),
                         testing::case_name);

}  // namespace
}  // namespace quendrel::testing
