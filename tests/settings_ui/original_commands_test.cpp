// Adding, removing, opening and revealing the originals of a program from the window.

#include <cerrno>

#include "platform/fake/faulty_file_ops.h"
#include "settings_ui/command_fixture.h"
#include "settings_ui/recording_opener.h"

namespace quendrel {
namespace {

using testing::CommandTest;
using testing::FaultScope;
using testing::read_text;
using testing::write_text;
namespace fs = std::filesystem;

// Tests adding, removing, opening and revealing a program's originals through the window's
// signals, checked against the model, the saved config and the files on disk. add_files queues the
// picker's answer and remove_row emits for a row. Both run the posted work before returning, so
// the checks see the finished command. The starting program "Editor" has targets 10 (live/a.conf)
// and 11 (live/b.conf), and Night (set 3) holds a version of target 10.
class OriginalCommands : public CommandTest {
protected:
    void add_files(std::vector<fs::path> paths) {
        pickers.pick_next(std::move(paths));
        emit window().add_original_file();
        run_posted_work();
    }
    void remove_row(int row) {
        emit window().remove_original_file(row);
        run_posted_work();
    }
    std::vector<Target> targets() {
        return config().programs[0].targets;
    }
};

// next_id holds the last id handed out. Setting it to 12 gives the new target 13 and leaves the
// counter at 13.
TEST_F(OriginalCommands, AnAddedFileTakesTheNextIdAndIsStoredUnderItsKnownFolder) {
    activate(3);
    change_records([&](Records& r) { r.config.next_id = 12; });
    const fs::path chosen = folder / "config/app/x.conf";
    write_text(chosen, "x");
    const auto before = snapshot_all().files;
    add_files({chosen});
    ASSERT_EQ(pickers.shown.size(), 1u);
    EXPECT_EQ(pickers.shown[0].kind, PickKind::Files);
    EXPECT_EQ(pickers.shown[0].title, "Choose original file");
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(window().status_text(), "Added x.conf");
    EXPECT_EQ(snapshot_all().files, before);  // no file is touched, though a set is live
    // The chosen file lies under folder/config, and the stored path replaces that part with the
    // %XDG_CONFIG_HOME% placeholder.
    EXPECT_EQ(targets().back(), (Target{13, "%XDG_CONFIG_HOME%/app/x.conf", TargetKind::File}));
    EXPECT_NE(saved_config().find("%XDG_CONFIG_HOME%/app/x.conf"), std::string::npos);
    EXPECT_EQ(config().next_id, 13u);
    EXPECT_EQ(held_state().active.at(1), 3u);
}

TEST_F(OriginalCommands, AFolderIsAddedAsAFolder) {
    const fs::path chosen = folder / "profile";
    fs::create_directories(chosen);
    pickers.pick_next({chosen});
    emit window().add_original_folder();
    run_posted_work();
    EXPECT_EQ(pickers.shown.at(0).kind, PickKind::Folder);
    EXPECT_EQ(pickers.shown.at(0).title, "Choose original folder");
    EXPECT_EQ(targets().back().kind, TargetKind::Folder);
    EXPECT_EQ(window().status_text(), "Added profile");
}

// Each path is checked on its own. The duplicate a.conf gets one box, while c.conf and d.conf are
// appended in order, and the status names the last file added.
TEST_F(OriginalCommands, EachOfSeveralFilesIsCheckedAndSavedOnItsOwn) {
    add_files({folder / "live/c.conf", folder / "live/a.conf", folder / "live/d.conf"});
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, (folder / "live/a.conf").string() + " is already registered in “Editor”.");
    ASSERT_EQ(targets().size(), 4u);
    EXPECT_EQ(targets()[2].path, (folder / "live/c.conf").string());
    EXPECT_EQ(targets()[3].path, (folder / "live/d.conf").string());
    EXPECT_EQ(window().status_text(), "Added d.conf");
}

// No pick is queued, so both choosers return nothing. Two choosers are shown and the target count
// stays at 2.
TEST_F(OriginalCommands, ACancelledChooserAddsNothing) {
    emit window().add_original_file();
    emit window().add_original_folder();
    run_posted_work();
    EXPECT_EQ(pickers.shown.size(), 2u);
    EXPECT_EQ(targets().size(), 2u);
    EXPECT_TRUE(shown().empty());
}

struct CollisionCase {
    const char* chosen;  // relative to the test folder
    const char* refusal;  // "{}" stands for the test folder; empty when accepted
};

class AddCollisions : public OriginalCommands, public ::testing::WithParamInterface<CollisionCase> {};

// A second program "Writer" is added with the original w/w.conf and a Draft set whose version is
// the folder drafts/w. This lets the cases test clashes with another program's originals and
// versions.
TEST_P(AddCollisions, APathThatMeetsAnythingManagedIsRefused) {
    change_records([this](Records& r) {
        r.config.programs.push_back(
            Program{20, "Writer", {testing::file_target(21, folder / "w/w.conf")},
                    {ConfigSet{22, "Default", std::nullopt, {}},
                     ConfigSet{23, "Draft", std::nullopt, {{21, (folder / "drafts/w").string()}}}}});
    });
    const fs::path chosen = folder / GetParam().chosen;
    add_files({chosen});
    std::string expected = GetParam().refusal;
    // Every "{}" is replaced with the test folder. Example: the "live" refusal has two
    // placeholders, so the loop runs twice.
    for (std::size_t at; (at = expected.find("{}")) != std::string::npos;) expected.replace(at, 2, folder.path().string());
    // An accepted path raises no box and becomes the third target.
    if (expected.empty()) {
        EXPECT_TRUE(shown().empty());
        EXPECT_EQ(targets().size(), 3u);
        return;
    }
    EXPECT_EQ(targets().size(), 2u);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].level, BoxLevel::Error);
    EXPECT_EQ(shown()[0].text, expected);
}

// Only whole path parts count: live/a.conf.d and drafts/wx share a prefix with managed paths but
// are accepted. A trailing slash still matches live/a.conf. A parent or child of an original
// overlaps, paths inside or under a version folder are refused, and anything in a .quendrel folder
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddCollisions,
    ::testing::Values(
        CollisionCase{"live/c.conf", ""}, CollisionCase{"live/a.conf.d", ""}, CollisionCase{"drafts/wx", ""},
        CollisionCase{"live/a.conf", "{}/live/a.conf is already registered in “Editor”."},
        CollisionCase{"live/a.conf/", "{}/live/a.conf/ is already registered in “Editor”."},
        CollisionCase{"w/w.conf", "{}/w/w.conf is already registered in “Writer”."},
        CollisionCase{"live", "{}/live overlaps with the existing original {}/live/a.conf (program “Editor”)."},
        CollisionCase{"live/a.conf/inner", "{}/live/a.conf/inner overlaps with the existing original {}/live/a.conf (program “Editor”)."},
        CollisionCase{"night/a.conf", "{}/night/a.conf is already used as a version in set “Editor” / “Night”."},
        CollisionCase{"night", "{}/night is already used as a version in set “Editor” / “Night”."},
        CollisionCase{"drafts/w/x.conf", "{}/drafts/w/x.conf is already used as a version in set “Writer” / “Draft”."},
        CollisionCase{"live/.quendrel/a.conf.bakbv", "Files inside the .quendrel folder are managed by Quendrel."},
        CollisionCase{"w/.quendrel", "Files inside the .quendrel folder are managed by Quendrel."}));

// Target 10 is removed while Night is live. live/a.conf gets its original back, the version file
// stays, Night's version list empties, Night stays active and 10 is no longer applied.
TEST_F(OriginalCommands, RemovingAReplacedOriginalPutsItBackAndDropsItsVersions) {
    activate(3);
    boxes.answer_next(BoxAnswer::Yes);
    remove_row(0);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "Remove “" + (folder / "live/a.conf").string() +
                                   "” from this program?\n\nIf a config set is active, the original will be restored "
                                   "first. The file itself and its versions will not be deleted.");
    EXPECT_EQ(read_text(folder / "live/a.conf"), "original a");
    EXPECT_EQ(read_text(folder / "night/a.conf"), "night a");
    EXPECT_EQ(window().status_text(), "Removed a.conf");
    ASSERT_EQ(config().programs[0].targets.size(), 1u);
    EXPECT_EQ(config().programs[0].targets[0].id, 11u);
    EXPECT_TRUE(config().programs[0].sets[1].files.empty());
    EXPECT_EQ(held_state().active.at(1), 3u);
    EXPECT_FALSE(held_state().applied.contains(10));
}

// The question quotes the stored placeholder form, not the expanded path. With no answer queued it
// closes as No, so both targets remain.
TEST_F(OriginalCommands, TheRemoveQuestionShowsTheStoredForm) {
    change_records([&](Records& r) { r.config.programs[0].targets[1].path = "%XDG_CONFIG_HOME%/b.conf"; });
    remove_row(1);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_TRUE(shown()[0].text.starts_with("Remove “%XDG_CONFIG_HOME%/b.conf”"));
    EXPECT_EQ(targets().size(), 2u);
}

// Rows -1 and 2 are out of range and ask nothing. Only the row-0 question is shown, and it closes
// without a Yes.
TEST_F(OriginalCommands, RowsOutOfRangeAndNoAnswerRemoveNothing) {
    activate(3);
    const auto before = snapshot_all();
    remove_row(-1);
    remove_row(2);
    remove_row(0);  // the question is closed: No
    EXPECT_EQ(snapshot_all(), before);
    EXPECT_EQ(shown().size(), 1u);
}

// At every fault step live/a.conf must end up holding the original.
TEST_F(OriginalCommands, AFailureAtAnyStepRemovesNothingOrCompletesTheRemoval) {
    activate(3);
    const std::vector<Program> programs = programs_now();
    sweep_faults(
        [&] {
            boxes.answer_next(BoxAnswer::Yes);
            remove_row(0);
        },
        [&] { restore_live(programs, 3); }, [&] { return targets().size() == 1u; },
        [&](std::size_t step) { EXPECT_EQ(read_text(folder / "live/a.conf"), "original a") << "step " << step; });
}

// status_ok reads the status flag, which must stay set when an open fails.
class OpeningOriginals : public OriginalCommands {
protected:
    bool status_ok() {
        AppStateBorrow app(context.state);
        return app->status.ok;
    }

    testing::RecordingOpener opener{folder.path()};
};

// A missing original gives an error box for both opening and revealing, while the status line
// keeps its ok flag.
TEST_F(OpeningOriginals, AnOriginalIsOpenedAndAMissingOneIsReportedInABox) {
    emit window().open_original_file(0);
    run_posted_work();
    EXPECT_EQ(opener.opened(1), (folder / "live/a.conf").string() + "\n");
    fs::remove(folder / "live/b.conf");
    emit window().open_original_file(1);
    emit window().show_original_in_explorer(1);
    run_posted_work();
    const std::string missing = (folder / "live/b.conf").string();
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].text, "Could not open " + missing + ": it does not exist.");
    EXPECT_EQ(shown()[1].text, "Could not show " + missing + " in the file manager: it does not exist.");
    EXPECT_EQ(shown()[0].level, BoxLevel::Error);
    EXPECT_TRUE(status_ok());
}

// PATH points to a folder that does not exist, so no desktop opener can start. The report arrives
// later, and qWaitFor polls for it for up to 20000 ms.
TEST_F(OpeningOriginals, AnOpenerThatCannotStartIsReportedInABox) {
    ::setenv("PATH", (folder / "nowhere").c_str(), 1);
    emit window().open_original_file(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown().empty(); }, 20000));
    EXPECT_EQ(shown()[0].text,
              "Could not open " + (folder / "live/a.conf").string() + ": no application of the desktop opened it.");
}

// Out-of-range rows must not reach the opener at all.
TEST_F(OpeningOriginals, RowsOutOfRangeOpenNothing) {
    emit window().open_original_file(-1);
    emit window().show_original_in_explorer(2);
    run_posted_work();
    EXPECT_FALSE(opener.called());
    EXPECT_TRUE(status_ok());
}

}  // namespace
}  // namespace quendrel
