// Saving the edit-set dialog and its row actions, against real files.

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>

#include "platform/fake/faulty_file_ops.h"
#include "settings_ui/command_fixture.h"

namespace quendrel {
namespace {

using testing::CommandTest;
using testing::FaultScope;
using testing::field;
using testing::FileOp;
using testing::read_text;
using testing::write_text;
namespace fs = std::filesystem;

// Adds a second version on each side: night/b.conf and day/a.conf exist, so choosing them picks
// real files. edit selects a set and opens the dialog for it. choose queues a picker answer and
// asks for a row's file. save submits a name. sets and draft read the shared app state under a
// borrow.
class SetDialog : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        write_text(folder / "night/b.conf", "night b");
        write_text(folder / "day/a.conf", "day a");
    }
    void edit(Id set) {
        {
            AppStateBorrow app(context.state);
            app->selected_set = set;
        }
        emit window().edit_set();
        run_posted_work();
    }
    void choose(int row, const fs::path& path) {
        pickers.pick_next({path});
        emit window().choose_row_file(row);
        run_posted_work();
    }
    void save(const QString& name) {
        emit window().save_set_dialog(name);
        run_posted_work();
    }
    std::vector<ConfigSet> sets() {
        AppStateBorrow app(context.state);
        return app->programs[0].sets;
    }
    std::map<Id, fs::path> draft() {
        AppStateBorrow app(context.state);
        return app->set_dialog_draft;
    }
};

// The rows are chosen in reverse order, yet the saved file list follows target order (10 before
// 11). The chooser opens in live, where the originals are, and the name is trimmed. No file on
// disk changes, and the new set takes id 5 and becomes the selection.
TEST_F(SetDialog, ANewSetIsAppendedWithItsVersionsInTargetOrder) {
    emit window().new_set();
    run_posted_work();
    choose(1, folder / "night/b.conf");
    choose(0, folder / "day/a.conf");
    ASSERT_EQ(pickers.shown.size(), 2u);
    EXPECT_EQ(pickers.shown[0].title, "Choose file for this set");
    EXPECT_EQ(pickers.shown[0].start_folder, folder / "live");
    const auto files = snapshot_all().files;
    save("  Evening ");
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(window().set_dialog_open());
    EXPECT_EQ(window().status_text(), "Config set “Evening” saved");
    EXPECT_EQ(snapshot_all().files, files);
    EXPECT_EQ(sets().back(), (ConfigSet{5, "Evening", std::nullopt,
                                        {{10, (folder / "day/a.conf").string()}, {11, (folder / "night/b.conf").string()}}}));
    AppStateBorrow app(context.state);
    EXPECT_EQ(app->selected_set, 5u);
    EXPECT_EQ(app->next_id, 5u);
    EXPECT_EQ(app->set_dialog.mode, SetDialogState::Mode::Closed);
}

// With edited 0 a new-set dialog is opened; otherwise the set with that id is edited.
struct SetNameCase {
    Id edited;  // 0: a new set
    const char* typed;
    const char* refusal;  // empty when accepted
};

class SetNames : public SetDialog, public ::testing::WithParamInterface<SetNameCase> {};

TEST_P(SetNames, NamesAreTrimmedAndUniqueIgnoringCase) {
    if (GetParam().edited == 0) {
        emit window().new_set();
        run_posted_work();
    } else {
        edit(GetParam().edited);
    }
    save(QString::fromUtf8(GetParam().typed));
    if (*GetParam().refusal == '\0') {
        EXPECT_TRUE(shown().empty());
        EXPECT_FALSE(window().set_dialog_open());
        return;
    }
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, GetParam().refusal);
    EXPECT_TRUE(window().set_dialog_open());
    EXPECT_EQ(sets().size(), 3u);
}

// Trimming includes the ideographic space U+3000. A set may keep its own name in another letter
// case (Night as NIGHT), and Default may be renamed. A name matching another set's name, ignoring
// case, is refused, quoting the name as typed after trimming.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetNames,
    ::testing::Values(SetNameCase{0, " Evening\u3000", ""}, SetNameCase{3, "NIGHT", ""}, SetNameCase{2, "Original", ""},
                      SetNameCase{0, "  ", "Please enter a name."}, SetNameCase{3, "", "Please enter a name."},
                      SetNameCase{0, "night", "A config set named “night” already exists in this program."},
                      SetNameCase{3, " day ", "A config set named “day” already exists in this program."},
                      SetNameCase{2, "NIGHT", "A config set named “NIGHT” already exists in this program."}));

// The chooser opens in the original's folder, whatever version the row holds.
TEST_F(SetDialog, TheChooserOpensInTheOriginalsFolder) {
    // An empty pick answers the chooser with no file, so the row stays as it was.
    const auto look_and_cancel = [&](int row) {
        pickers.pick_next({});
        emit window().choose_row_file(row);
        run_posted_work();
    };
    edit(3);  // Night: a.conf has its own version, b.conf keeps the original
    look_and_cancel(0);
    choose(1, folder / "night/b.conf");
    // Even after row 1 holds night/b.conf, the chooser still starts in live.
    look_and_cancel(1);
    ASSERT_EQ(pickers.shown.size(), 3u);
    for (const auto& shown : pickers.shown) EXPECT_EQ(shown.start_folder, folder / "live");
}

// For Default, the choose and copy requests are ignored: no chooser opens and no copy appears.
// Only the rename is saved, and the file list stays empty.
TEST_F(SetDialog, TheDefaultSetKeepsItsFilesAndOffersNoRowActions) {
    edit(2);
    pickers.pick_next({folder / "day/a.conf"});
    emit window().choose_row_file(0);
    emit window().copy_original_for_row(0);
    run_posted_work();
    EXPECT_TRUE(pickers.shown.empty());
    EXPECT_FALSE(fs::exists(folder / "live/a (Copy).conf"));
    save("Original");
    EXPECT_EQ(sets()[0], (ConfigSet{2, "Original", std::nullopt, {}}));
}

// Night is live. Giving b.conf a version switches b to it, while a keeps its night content, and
// target 11 is recorded as applied.
TEST_F(SetDialog, EditingTheLiveSetSwitchesOnlyTheChangedTarget) {
    activate(3);
    edit(3);
    choose(1, folder / "night/b.conf");
    save("Night");
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(read_text(folder / "live/a.conf"), "night a");
    EXPECT_EQ(read_text(folder / "live/b.conf"), "night b");
    EXPECT_EQ(sets()[1].files.size(), 2u);
    AppStateBorrow app(context.state);
    EXPECT_EQ(app->state.active.at(1), 3u);
    EXPECT_TRUE(app->state.applied.contains(11));
}

// Row a changes from Night's version to Day's while live/a.conf has edits, so the question names
// a.conf. Yes copies the edit into night/a.conf before day/a.conf goes live.
TEST_F(SetDialog, EditsOfAChangedLiveTargetGoIntoItsOldVersionFirst) {
    activate(3);
    write_text(folder / "live/a.conf", "edited a");
    write_text(folder / "live/b.conf", "edited b");  // an original: not the set's to keep
    edit(3);
    choose(0, folder / "day/a.conf");
    boxes.answer_next(BoxAnswer::Yes);
    save("Night");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].text.find("a.conf"), std::string::npos);
    EXPECT_EQ(shown()[0].text.find("b.conf"), std::string::npos);
    EXPECT_EQ(read_text(folder / "night/a.conf"), "edited a");
    EXPECT_EQ(read_text(folder / "live/a.conf"), "day a");
    EXPECT_EQ(read_text(folder / "day/a.conf"), "day a");
}

// Cancel leaves every file as it was and keeps the dialog open with its draft.
TEST_F(SetDialog, CancelInTheEditQuestionKeepsTheDialogAndEveryFile) {
    activate(3);
    write_text(folder / "live/a.conf", "edited a");
    edit(3);
    choose(0, folder / "day/a.conf");
    const auto before = snapshot_all();
    boxes.answer_next(BoxAnswer::Cancel);
    save("Night");
    EXPECT_EQ(snapshot_all(), before);
    EXPECT_TRUE(window().set_dialog_open());
    EXPECT_EQ(draft().at(10), folder / "day/a.conf");
}

// Failing the exchange step for a.conf makes the save fail. Files, draft and set name stay
// unchanged, and an error box is shown.
TEST_F(SetDialog, AFailedRestoreKeepsTheDialogAsTheUserLeftIt) {
    activate(3);
    edit(3);
    choose(0, folder / "day/a.conf");
    choose(1, folder / "night/b.conf");
    const auto before = snapshot_all();
    FaultScope ops(faulty_files);
    ops->fail_matching(FileOp::Exchange, folder / "live/.quendrel/a.conf.new", EIO);
    save("Renamed");
    EXPECT_EQ(snapshot_all(), before);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].level, BoxLevel::Error);
    EXPECT_TRUE(window().set_dialog_open());
    EXPECT_EQ(draft().at(10), folder / "day/a.conf");
    EXPECT_EQ(draft().at(11), folder / "night/b.conf");
    EXPECT_EQ(sets()[1].name, "Night");
}

// The draft gives target 10 the version day/a.conf directly. At every fault step, live/a.conf must
// hold either "day a" or "original a", and night/a.conf must stay as written, since no edit was
// made to copy back.
TEST_F(SetDialog, AFailureAtAnyStepOfSavingTheLiveSetKeepsEverythingOrCompletesIt) {
    activate(3);
    const std::vector<Program> programs = programs_now();
    sweep_faults(
        [&] {
            edit(3);
            {
                AppStateBorrow app(context.state);
                app->set_dialog_draft[10] = folder / "day/a.conf";
            }
            save("Night");
        },
        [&] { restore_live(programs, 3); }, [&] { return sets()[1].files != programs[0].sets[1].files; },
        [&](std::size_t step) {
            expect_in_place_or_fallen_back("live/a.conf", "day a", "original a", step);
            EXPECT_EQ(read_text(folder / "night/a.conf"), "night a") << "step " << step;
        });
}

// change alters the chosen path on disk between choosing and saving; saved tells whether the save
// should go through.
struct ChangedVersionCase {
    const char* name;
    std::function<void(const fs::path&)> change;  // what happens to the chosen version before saving
    bool saved;
};

class AChosenVersionChangedOnDisk : public SetDialog, public ::testing::WithParamInterface<ChangedVersionCase> {};

// A version that is gone is shown missing and saved as it is; one that became something else is refused.
TEST_P(AChosenVersionChangedOnDisk, IsSavedOnlyWhileItIsNotSomethingElse) {
    // Day starts with no files, and row 0 is given day/a.conf.
    edit(4);
    choose(0, folder / "day/a.conf");
    GetParam().change(folder / "day/a.conf");
    save("Day renamed");
    if (GetParam().saved) {
        EXPECT_TRUE(shown().empty());
        EXPECT_FALSE(window().set_dialog_open());
        EXPECT_EQ(sets()[2], (ConfigSet{4, "Day renamed", std::nullopt, {{10, (folder / "day/a.conf").string()}}}));
        EXPECT_TRUE(field(*window().mapping_rows(), 0, "set_file_missing").toBool());
        return;
    }
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, (folder / "day/a.conf").string() + " is not an existing file.");
    EXPECT_TRUE(window().set_dialog_open());
    EXPECT_EQ(sets()[2], (ConfigSet{4, "Day", std::nullopt, {}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AChosenVersionChangedOnDisk,
    ::testing::Values(ChangedVersionCase{"removed", [](const fs::path& version) { fs::remove(version); }, true},
                      ChangedVersionCase{"replaced_by_a_folder",
                                         [](const fs::path& version) {
                                             // A folder at the same path is not a file, so the
                                             // save is refused and Day keeps its empty file list.
                                             fs::remove(version);
                                             fs::create_directory(version);
                                         },
                                         false}),
    [](const auto& info) { return std::string(info.param.name); });

// Night's stored version is deleted first. A rename still keeps that missing path and the hotkey.
TEST_F(SetDialog, ARenameKeepsAStoredVersionThatIsMissing) {
    fs::remove(folder / "night/a.conf");
    edit(3);
    ASSERT_TRUE(field(*window().set_dialog_rows(), 0, "set_file_missing").toBool());
    save("Night renamed");
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(window().set_dialog_open());
    EXPECT_EQ(sets()[1], (ConfigSet{3, "Night renamed", "Strg+K", {{10, (folder / "night/a.conf").string()}}}));
}

// Failing the copy of night/b.conf makes reapplying Night fail. Falling back to Default first
// copies the unasked edit of live/a.conf into night/a.conf, then restores both originals. The
// edited file list is kept.
TEST_F(SetDialog, AFailedReapplyCopiesLiveEditsBackBeforeTheOriginalsReturn) {
    activate(3);
    write_text(folder / "live/a.conf", "edited a");  // not asked about: the row is unchanged
    edit(3);
    choose(1, folder / "night/b.conf");
    FaultScope ops(faulty_files);
    ops->fail_matching(FileOp::CopyFile, folder / "night/b.conf", EIO);
    save("Night");
    EXPECT_EQ(read_text(folder / "night/a.conf"), "edited a");
    EXPECT_EQ(read_text(folder / "live/a.conf"), "original a");
    EXPECT_EQ(read_text(folder / "live/b.conf"), "original b");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].level, BoxLevel::Warning);
    EXPECT_TRUE(shown()[0].text.starts_with("The active config set could not be reapplied; “Default” is now active.\n"));
    EXPECT_EQ(sets()[1].files.size(), 2u);  // the change is kept
    AppStateBorrow app(context.state);
    EXPECT_TRUE(app->state.active.empty());
}

// Also failing the copy from a.conf's backup makes the reset fail. live/a.conf keeps "night a",
// the backup still holds the original, and Night stays recorded as active.
TEST_F(SetDialog, WhenEvenTheResetFailsTheSetWhoseFilesAreLiveStaysRecorded) {
    activate(3);
    edit(3);
    choose(1, folder / "night/b.conf");
    FaultScope ops(faulty_files);
    ops->fail_matching(FileOp::CopyFile, folder / "night/b.conf", EIO);
    ops->fail_matching(FileOp::CopyFile, folder / "live/.quendrel/a.conf.bakbv", EIO);
    save("Night");
    EXPECT_EQ(read_text(folder / "live/a.conf"), "night a");
    EXPECT_EQ(read_text(folder / "live/.quendrel/a.conf.bakbv"), "original a");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_TRUE(shown()[0].text.starts_with("Resetting to Default failed, please check your files:\n"));
    EXPECT_NE(shown()[0].text.find("“Night” is now active"), std::string::npos);
    AppStateBorrow app(context.state);
    EXPECT_EQ(app->state.active.at(1), 3u);
}

// After closing, a save signal finds no open dialog and shows nothing.
TEST_F(SetDialog, ClosingDropsTheWorkingCopy) {
    edit(3);
    emit window().close_set_dialog();
    run_posted_work();
    EXPECT_FALSE(window().set_dialog_open());
    EXPECT_TRUE(draft().empty());
    save("Night");
    EXPECT_TRUE(shown().empty());
}

// A live original is refused as a version and leaves the draft empty. A later choice replaces an
// earlier one, and resetting the row removes it from the draft again.
TEST_F(SetDialog, ChoosingChecksThePathAndReplacesAnEarlierChoice) {
    edit(4);
    choose(0, folder / "live/b.conf");
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, (folder / "live/b.conf").string() + " is itself an original file (program “Editor”).");
    EXPECT_TRUE(draft().empty());
    choose(0, folder / "night/a.conf");
    choose(0, folder / "day/a.conf");
    EXPECT_EQ(draft().at(10), folder / "day/a.conf");
    EXPECT_EQ(field(*window().set_dialog_rows(), 0, "set_folder").toString().toStdString(), (folder / "day").string());
    emit window().reset_row_to_original(0);
    run_posted_work();
    EXPECT_TRUE(draft().empty());
    EXPECT_TRUE(field(*window().set_dialog_rows(), 0, "uses_original").toBool());
}

// Other work may hold the record the moment the chooser closes (a hotkey pressed while it was open):
// the pick is taken once the record is free, never dropped.
TEST_F(SetDialog, APickThatFindsTheRecordBusyIsTakenOnceItIsFree) {
    edit(4);
    std::optional<AppStateBorrow> held;
    // The picker hook takes the borrow while the chooser is open, so the handler finds the state
    // held when the pick returns.
    pickers.meanwhile = [&] { held.emplace(context.state); };
    choose(1, folder / "night/b.conf");
    ASSERT_TRUE(held.has_value());
    held.reset();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Processes events for up to ten seconds until the deferred pick lands in the draft.
    while (draft().empty() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(draft(), (std::map<Id, fs::path>{{11, folder / "night/b.conf"}}));
    EXPECT_EQ(field(*window().set_dialog_rows(), 1, "set_folder").toString().toStdString(), (folder / "night").string());
    EXPECT_TRUE(shown().empty());
}

// A dangling symlink still occupies "a (Copy).conf", so the copy goes to "a (Copy 2).conf" and the
// link is left as it was.
TEST_F(SetDialog, ACopyIsMadeBesideTheOriginalUnderTheFirstFreeName) {
    edit(4);
    fs::create_symlink("nowhere", folder / "live/a (Copy).conf");  // taken, though it leads nowhere
    emit window().copy_original_for_row(0);
    run_posted_work();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(read_text(folder / "live/a (Copy 2).conf"), "original a");
    EXPECT_EQ(fs::read_symlink(folder / "live/a (Copy).conf"), "nowhere");
    EXPECT_EQ(draft().at(10), folder / "live/a (Copy 2).conf");
    emit window().close_set_dialog();
    run_posted_work();
    EXPECT_TRUE(fs::exists(folder / "live/a (Copy 2).conf"));  // cancelling keeps the file, unassigned
}

// With Night live, live/a.conf holds "night a", so the copy is made from the backed-up original.
// In German the copy is named with "(Kopie)".
TEST_F(SetDialog, WhileAVersionIsLiveTheCopyComesFromTheBackup) {
    activate(3);
    core.text_language->choose(UiLanguage::German);
    edit(3);
    emit window().copy_original_for_row(0);
    run_posted_work();
    EXPECT_EQ(read_text(folder / "live/a (Kopie).conf"), "original a");
    EXPECT_EQ(read_text(folder / "live/a.conf"), "night a");
}

// Row 1's original was removed, so its copy is refused with the path. There is no row 2, so that
// request reports the entry as not found.
TEST_F(SetDialog, AMissingOriginalCannotBeCopied) {
    fs::remove(folder / "live/b.conf");
    edit(4);
    emit window().copy_original_for_row(1);
    emit window().copy_original_for_row(2);
    run_posted_work();
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].text,
              "The original version is missing and cannot be copied: " + (folder / "live/b.conf").string());
    EXPECT_EQ(shown()[1].text, "Entry not found.");
}

// A second program whose folder target is live covers the place where the copy lands. The copy
// overlaps an original, so it is removed again, leaving the files and the draft as before.
TEST_F(SetDialog, ACopyThatCannotServeAsAVersionIsRemovedAgain) {
    {
        AppStateBorrow app(context.state);
        app->programs.push_back(Program{20, "Viewer", {{21, (folder / "live").string(), TargetKind::Folder}},
                                        {ConfigSet{22, "Default", std::nullopt, {}}}});
    }
    const auto before = snapshot_all().files;
    edit(4);
    emit window().copy_original_for_row(0);
    run_posted_work();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].text.find("overlaps with the original"), std::string::npos);
    EXPECT_EQ(snapshot_all().files, before);
    EXPECT_TRUE(draft().empty());
}

// Adds folder target 12, whose name has an extension; its copy is named "prof (Copy).d" beside it.
// The folder holds a nested file, a loose file and a relative link.
class FolderCopy : public SetDialog {
protected:
    void SetUp() override {
        SetDialog::SetUp();
        write_text(folder / "prof.d/x/one.txt", "one");
        write_text(folder / "prof.d/two.txt", "two");
        fs::create_symlink("x/one.txt", folder / "prof.d/link");
        AppStateBorrow app(context.state);
        app->programs[0].targets.push_back({12, (folder / "prof.d").string(), TargetKind::Folder});
    }
};

TEST_F(FolderCopy, LinksInsideAreCopiedAsLinks) {
    edit(4);
    emit window().copy_original_for_row(2);
    run_posted_work();
    EXPECT_TRUE(shown().empty());
    const fs::path copy = folder / "prof (Copy).d";
    EXPECT_EQ(read_text(copy / "x/one.txt"), "one");
    EXPECT_EQ(fs::read_symlink(copy / "link"), "x/one.txt");
    EXPECT_EQ(draft().at(12), copy);
}

// An existing "prof (Copy).d" pushes the copy to "prof (Copy 2).d". When copying one.txt fails,
// the partly made copy is removed, while the existing folder and its "mine" subfolder remain.
TEST_F(FolderCopy, AFailedCopyRemovesOnlyWhatItCreated) {
    fs::create_directories(folder / "prof (Copy).d/mine");
    const auto before = snapshot_all().files;
    edit(4);
    FaultScope ops(faulty_files);
    ops->fail_matching(FileOp::CopyFile, folder / "prof.d/x/one.txt", EIO);
    emit window().copy_original_for_row(2);
    run_posted_work();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_TRUE(shown()[0].text.starts_with("Copy to " + (folder / "prof (Copy 2).d").string() + " failed: "));
    EXPECT_EQ(snapshot_all().files, before);
    EXPECT_TRUE(draft().empty());
}

}  // namespace
}  // namespace quendrel
