#include "switcher/activate_set.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_termination.h"
#include "program_fixture.h"
#include "support/real_files.h"
#include "support/temp_folder.h"
#include "switching.h"
#include "switcher/fingerprint.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr Id app_id = 1, target_id = 2, default_id = 3, work_set = 4, home_set = 5;

class ActivateSet : public ::testing::Test {
protected:
    void SetUp() override {
        write_text(live, "the user's original");
        write_text(dir / "sets" / "work.ini", "work");
        write_text(dir / "sets" / "home.ini", "home");
        programs = {Program{app_id,
                            "Game",
                            {file_target(target_id, live)},
                            {config_set(default_id, "Default", {}),
                             config_set(work_set, "Work", {{target_id, dir / "sets" / "work.ini"}}),
                             config_set(home_set, "Home", {{target_id, dir / "sets" / "home.ini"}})}}};
    }

    TempFolder dir;
    fs::path live = dir / "game" / "settings.ini";
    std::vector<Program> programs;
    State state;
};

TEST_F(ActivateSet, RecordsTheSetAndTheFingerprintOfWhatItPutInPlace) {
    const auto outcome = activate_in_session(programs, state, app_id, work_set, false);
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(read_text(live), "work");
    EXPECT_EQ(state.active.at(app_id), work_set);
    EXPECT_EQ(state.applied.at(target_id), content_hash(real_files(), live));

    ASSERT_TRUE(activate_in_session(programs, state, app_id, default_id, false));
    EXPECT_EQ(read_text(live), "the user's original");
    EXPECT_TRUE(state.active.empty());
    EXPECT_TRUE(state.applied.empty());
}

TEST_F(ActivateSet, UnknownProgramOrSetChangesNothing) {
    state.active[app_id] = work_set;
    const State before = state;
    const auto no_program = activate_in_session(programs, state, 99, work_set, false);
    const auto no_set = activate_in_session(programs, state, app_id, 99, false);
    ASSERT_FALSE(no_program);
    ASSERT_FALSE(no_set);
    EXPECT_EQ(no_program.error().message, "Program not found.");
    EXPECT_EQ(no_set.error().message, "Config set not found.");
    EXPECT_EQ(state, before);
    EXPECT_EQ(read_text(live), "the user's original");
}

TEST_F(ActivateSet, AFailedSwitchLeavesTheStateAsItWas) {
    ASSERT_TRUE(activate_in_session(programs, state, app_id, work_set, false));
    // Neither another set nor the originals can be put in place: Work stays live and recorded.
    fs::remove(dir / "sets" / "home.ini");
    fs::remove(dir / "game" / ".quendrel" / "settings.ini.bakbv");
    const State before = state;
    for (Id wanted : {home_set, default_id}) {
        ASSERT_FALSE(activate_in_session(programs, state, app_id, wanted, false));
        EXPECT_EQ(state, before);
        EXPECT_EQ(read_text(live), "work");
    }
}

// Work is live when the target's folder goes away for a while: neither the original nor Home can be
// put in place of what lies there, and each switch says why, naming the folder, with state.json and the
// disk as they were. Where the original rests, a set still makes the folders on the way to its target.
TEST_F(ActivateSet, ASetVersionInAFolderThatIsNotThereIsNeitherPutBackNorReplaced) {
    ASSERT_TRUE(activate_in_session(programs, state, app_id, work_set, false));
    const fs::path folder = live.parent_path(), away = dir / "game.away";
    fs::rename(folder, away);
    const auto files = snapshot(dir.path());
    const State before = state;
    for (Id wanted : {default_id, home_set}) {
        const auto refused = activate_in_session(programs, state, app_id, wanted, false);
        ASSERT_FALSE(refused) << wanted;
        EXPECT_TRUE(refused.error().message.starts_with(folder.string() + ": The folder is not there, yet state.json "
                                                        "records a config set's version at " + live.string()))
            << refused.error().message;
        EXPECT_FALSE(refused.error().access_denied);
        EXPECT_EQ(state, before);
        EXPECT_EQ(snapshot(dir.path()), files);
    }
    fs::rename(away, folder);
    ASSERT_TRUE(activate_in_session(programs, state, app_id, default_id, false));
    EXPECT_EQ(read_text(live), "the user's original");

    fs::remove_all(folder);
    const auto made = activate_in_session(programs, state, app_id, home_set, false);
    ASSERT_TRUE(made) << made.error().message;
    EXPECT_EQ(read_text(live), "home");
}

TEST_F(ActivateSet, TheOriginalSurvivesALostStateWhileASetIsLive) {
    ASSERT_TRUE(activate_in_session(programs, state, app_id, work_set, false));
    state = State{};  // state.json lost: the Default set now counts as active, though Work is live

    const auto outcome = activate_in_session(programs, state, app_id, home_set, false);
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(read_text(live), "home");
    // The live file is Work's version, not the original: the backup stays the user's original.
    std::vector<std::string> holding_original;
    for (const auto& [path, entry] : snapshot(dir.path())) {
        if (entry.ends_with(" the user's original")) holding_original.push_back(path);
    }
    EXPECT_EQ(holding_original, std::vector<std::string>{"game/.quendrel/settings.ini.bakbv"});
    EXPECT_EQ(outcome.value().notes,
              std::vector<std::string>{live.string() + " held a config set's version, not the original; what is "
                                                       "kept of the original stays as it is."});
    EXPECT_EQ(read_text(dir / "sets" / "work.ini"), "work");

    // Going back to the Default set brings back the user's original.
    ASSERT_TRUE(activate_in_session(programs, state, app_id, default_id, false));
    EXPECT_EQ(read_text(live), "the user's original");
}

TEST_F(ActivateSet, ALiveVersionStoredUnderAUserFolderIsKnownAfterALostState) {
    // The sets keep their versions in their stored form, as config.json has them.
    const CoreContext core{system_clock(),
                           switch_context().files,
                           testing::unrequested_termination(),
                           switch_data_folder(),
                           std::make_unique<TextLanguage>(UiLanguage::English),
                           {},
                           UserFolders{{{"XDG_DATA_HOME", (dir / "sets").string()}}, ""}};
    for (ConfigSet& set : programs.front().sets) {
        for (Alternative& version : set.files)
            version.path = "%XDG_DATA_HOME%/" + std::filesystem::path(version.path).filename().string();
    }
    ASSERT_TRUE(activate_in_session(programs, state, app_id, work_set, false, core));
    state = State{};

    const auto outcome = activate_in_session(programs, state, app_id, home_set, false, core);
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(read_text(live), "home");
    EXPECT_EQ(read_text(dir / "game" / ".quendrel" / "settings.ini.bakbv"), "the user's original");
    ASSERT_EQ(outcome.value().notes.size(), 1u);
    EXPECT_TRUE(outcome.value().notes.front().find("held a config set's version") != std::string::npos);
}

}  // namespace
}  // namespace quendrel::testing
