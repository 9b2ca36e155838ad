// The mapping table's actions: opening and revealing, and reassigning a set's version.

#include <cerrno>

#include "platform/fake/faulty_file_ops.h"
#include "settings_ui/command_fixture.h"
#include "settings_ui/recording_opener.h"

namespace quendrel {
namespace {

using testing::CommandTest;
using testing::FaultScope;
using testing::field;
using testing::read_text;
using testing::write_text;
namespace fs = std::filesystem;

// Exercises the mapping table's commands: reassigning a set's version of an original, and opening
// or revealing either side of a row. SetUp writes two candidate files under other/ and selects set
// 3 ("Night"). reassign queues the picker's answer, emits the window signal for a row and runs the
// posted work, so every effect is finished before the checks. Night is sets[1], and its only
// version covers target 10 (live/a.conf); target 11 (live/b.conf) has no version.
class MappingCommands : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        write_text(folder / "other/a.conf", "other a");
        write_text(folder / "other/b.conf", "other b");
        AppStateBorrow app(context.state);
        app->selected_set = 3;
    }
    void reassign(int row, std::vector<fs::path> pick) {
        pickers.pick_next(std::move(pick));
        emit window().reassign_set_version(row);
        run_posted_work();
    }
    std::vector<Alternative> night_files() {
        return config().programs[0].sets[1].files;
    }
};

// Night is not live here, so the files on disk must stay byte for byte the same. Only target 10's
// version path changes, and the change is also saved to the config.
TEST_F(MappingCommands, ReassigningInASetThatIsNotLiveOnlyChangesTheModel) {
    const auto files = snapshot_all().files;
    reassign(0, {folder / "other/a.conf"});
    ASSERT_EQ(pickers.shown.size(), 1u);
    EXPECT_EQ(pickers.shown[0].title, "Choose replacement file");
    EXPECT_EQ(pickers.shown[0].start_folder, folder / "live");  // the original's folder
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(snapshot_all().files, files);
    EXPECT_EQ(night_files(), (std::vector<Alternative>{{10, (folder / "other/a.conf").string()}}));
    EXPECT_EQ(window().status_text(), "Reassigned a.conf");
    EXPECT_FALSE(field(*window().mapping_rows(), 0, "set_file_missing").toBool());
    EXPECT_NE(saved_config().find("other/a.conf"), std::string::npos);
}

// Row 1 is target 11, for which live Night had kept the original. Reassigning it copies "other b"
// over live/b.conf, adds a second version to Night and marks 11 as applied.
TEST_F(MappingCommands, ReassigningATargetTheLiveSetKeptOriginalPutsTheNewVersionInPlace) {
    activate(3);
    reassign(1, {folder / "other/b.conf"});
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(read_text(folder / "live/b.conf"), "other b");
    EXPECT_EQ(night_files().size(), 2u);
    EXPECT_EQ(held_state().active.at(1), 3u);
    EXPECT_TRUE(held_state().applied.contains(11));
}

// Five attempts change nothing: rows -1 and 2 are outside the two targets, an empty pick counts as
// a cancelled chooser, a question answered Cancel stops the command, and the selected Default set
// (2) has no versions to reassign. Only the two row-0 attempts on Night reach the picker.
TEST_F(MappingCommands, CancelTheDefaultSetAndRowsOutOfRangeChangeNothing) {
    activate(3);
    write_text(folder / "live/a.conf", "edited a");
    const auto before = snapshot_all();
    reassign(-1, {folder / "other/a.conf"});
    reassign(2, {folder / "other/a.conf"});
    reassign(0, {});  // the chooser is cancelled
    boxes.answer_next(BoxAnswer::Cancel);
    reassign(0, {folder / "other/a.conf"});
    {
        AppStateBorrow app(context.state);
        app->selected_set = 2;
    }
    reassign(0, {folder / "other/a.conf"});
    EXPECT_EQ(snapshot_all(), before);
    EXPECT_EQ(pickers.shown.size(), 2u);
}

// An existing original and a path that does not exist are both refused, each in its own box, and
// Night keeps its old version.
TEST_F(MappingCommands, AChoiceThatCannotServeAsAVersionIsRefused) {
    reassign(0, {folder / "live/b.conf"});
    reassign(0, {folder / "missing.conf"});
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].text, (folder / "live/b.conf").string() + " is itself an original file (program “Editor”).");
    EXPECT_EQ(shown()[1].text, (folder / "missing.conf").string() + " is not an existing file.");
    EXPECT_EQ(night_files(), (std::vector<Alternative>{{10, (folder / "night/a.conf").string()}}));
}

TEST_F(MappingCommands, AFailureAtAnyStepOfALiveReassignmentKeepsEverythingOrCompletesIt) {
    activate(3);
    const std::vector<Program> programs = programs_now();
    // The checks run for every fault step. At each step live/a.conf must hold either the new
    // version or the original, and Night's version file must keep its text.
    sweep_faults([&] { reassign(0, {folder / "other/a.conf"}); }, [&] { restore_live(programs, 3); },
                 [&] { return night_files() != programs[0].sets[1].files; },
                 [&](std::size_t step) {
                     expect_in_place_or_fallen_back("live/a.conf", "other a", "original a", step);
                     EXPECT_EQ(read_text(folder / "night/a.conf"), "night a") << "step " << step;
                 });
}

// opener records each path that is opened, so the tests can read it back.
class OpeningMappings : public MappingCommands {
protected:
    testing::RecordingOpener opener{folder.path()};
};

// Row 0 opens live/a.conf, then its version night/a.conf. Row 1 adds no line, so exactly two paths
// are expected. Revealing a version that was deleted is reported in a box.
TEST_F(OpeningMappings, EachSideOpensItsOwnPathAndAMissingVersionIsReported) {
    emit window().open_mapped_original(0);
    run_posted_work();
    EXPECT_EQ(opener.opened(1), (folder / "live/a.conf").string() + "\n");
    emit window().open_set_version(0);
    emit window().open_set_version(1);  // the set keeps this original: nothing to open
    run_posted_work();
    const std::string expected = (folder / "live/a.conf").string() + "\n" + (folder / "night/a.conf").string() + "\n";
    EXPECT_EQ(opener.opened(2), expected);
    fs::remove(folder / "night/a.conf");
    emit window().show_set_version_in_explorer(0);
    run_posted_work();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "Could not show " + (folder / "night/a.conf").string() + " in the file manager: it does not exist.");
}

}  // namespace
}  // namespace quendrel
