#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>
#include <tuple>

#include "base/ui_language.h"
#include "platform/fake/fake_termination.h"
#include "platform/fake/faulty_context.h"
#include "program_fixture.h"
#include "records_by_path.h"
#include "settled_files.h"
#include "support/case_name.h"
#include "support/real_files.h"
#include "support/temp_folder.h"
#include "switching.h"
#include "switcher/activate_set.h"
#include "switcher/changed_mappings.h"
#include "switcher/copy_back.h"
#include "switcher/edit_detection.h"
#include "switcher/fingerprint.h"
#include "switcher/fingerprint_records.h"
#include "switcher/state_change.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

class Edits : public ::testing::Test {
protected:
    static constexpr Id program_id = 1, file_id = 2, folder_id = 3, kept_id = 4, default_set = 5, work_set = 6;

    void SetUp() override {
        write_text(live_file, "original");
        write_text(live_folder / "a.txt", "original a");
        write_text(kept_original, "kept");
        write_text(set_file, "work");
        write_text(set_folder / "a.txt", "work a");
        programs = {Program{program_id,
                            "Game",
                            {file_target(file_id, live_file), file_target(folder_id, live_folder, TargetKind::Folder),
                             file_target(kept_id, kept_original)},
                            {config_set(default_set, "Default", {}),
                             config_set(work_set, "Work", {{file_id, set_file}, {folder_id, set_folder}})}}};
    }
    void activate(Id set_id) { activate(set_id, core); }
    void activate(Id set_id, const CoreContext& in) {
        const auto done = activate_in_session(programs, state, program_id, set_id, false, in);
        ASSERT_TRUE(done) << done.error().message;
    }
    std::vector<Id> changed_ids(const std::optional<std::vector<Id>>& ids = std::nullopt) const {
        return changed_ids(ids, core);
    }
    std::vector<Id> changed_ids(const std::optional<std::vector<Id>>& ids, const CoreContext& in) const {
        std::vector<Id> found;
        for (const auto& changed : list_changed_files(in, programs, state, program_id, ids))
            found.push_back(changed.target_id);
        return found;
    }
    void settle(const std::vector<fs::path>& roots) { settle_for_records(clock, roots); }

    // Records are timed by a clock the tests put ahead of the files' change times.
    SettableClock clock;
    const CoreContext core{clock, switch_context().files, testing::unrequested_termination(), switch_data_folder()};
    TempFolder dir;
    fs::path live_file = dir / "game" / "settings.ini";
    fs::path live_folder = dir / "game" / "profile";
    fs::path kept_original = dir / "game" / "kept.ini";
    fs::path set_file = dir / "sets" / "work.ini";
    fs::path set_folder = dir / "sets" / "profile";
    std::vector<Program> programs;
    State state;
};

TEST_F(Edits, OnlyEditedTargetsOfTheActiveSetAreReported) {
    activate(work_set);
    EXPECT_TRUE(changed_ids().empty());

    write_text(live_file, "edited");
    write_text(live_folder / "new.txt", "new");
    write_text(kept_original, "edited, but the original is live");
    EXPECT_EQ(changed_ids(), (std::vector<Id>{file_id, folder_id}));
    EXPECT_EQ(changed_ids(std::vector<Id>{folder_id}), std::vector<Id>{folder_id});

    const auto changed = list_changed_files(core, programs, state, program_id, std::nullopt);
    const fs::path backup = live_file.parent_path() / ".quendrel" / "settings.ini.bakbv";
    EXPECT_EQ(changed.front(), (ChangedFile{live_file.string(), file_id, TargetKind::File, set_file, {backup}}));

    // Gone: nothing there to lose.
    fs::remove(live_file);
    EXPECT_EQ(changed_ids(), std::vector<Id>{folder_id});
}

// A live target that cannot be read may hold an edit: it is asked about, never taken for unedited, and
// copying it back fails with the reason, the set's file and the state as they were.
TEST_F(Edits, AnUnreadableLiveTargetIsAskedAboutAndItsCopyBackFails) {
    activate(work_set);
    const auto sets_before = snapshot(dir / "sets");
    const State state_before = state;
    for (const auto& [op, path] : {std::pair{FileOp::OpenFolder, live_file.parent_path()},
                                   std::pair{FileOp::EntryInfo, live_file}, std::pair{FileOp::OpenFile, live_file},
                                   std::pair{FileOp::ReadBlocks, live_file}}) {
        for (const int code : {EACCES, EIO}) {
            const std::string at = path.string() + " " + std::to_string(static_cast<int>(op)) + " " + std::to_string(code);
            fs::remove(switch_data_folder() / fingerprint_records_file_name);  // no record vouches for it unread
            FaultyContext ops(core);
            ops->fail_matching(op, path, code);
            const auto changed = list_changed_files(ops.core(), programs, state, program_id, std::vector<Id>{file_id});
            ASSERT_EQ(changed.size(), 1U) << at;
            EXPECT_EQ(changed.front().target_id, file_id) << at;
            // The copy is made by the kernel, not through this read: it may well succeed.
            if (op == FileOp::ReadBlocks) continue;

            const auto adopted = adopt_edits(ops.core(), state, changed);
            ASSERT_FALSE(adopted) << at;
            EXPECT_EQ(adopted.error(), "Failed to copy back to " + set_file.string() + ": " +
                                           (code == EIO ? "The drive reported an input/output error."
                                                        : "Access denied (administrator privileges required?).")) << at;
            EXPECT_EQ(snapshot(dir / "sets"), sets_before) << at;
            EXPECT_EQ(state, state_before) << at;
        }
    }
}

// What a copy-back left when state.json did not take it: the live target holds what the set's file
// holds, which is no edit to lose.
TEST_F(Edits, ALiveTargetHoldingWhatTheSetsFileHoldsIsNoEdit) {
    activate(work_set);
    write_text(live_file, "edited");
    write_text(set_file, "edited");
    write_text(live_folder / "a.txt", "edited a");
    EXPECT_EQ(changed_ids(), std::vector<Id>{folder_id});
    write_text(set_folder / "a.txt", "edited a");
    EXPECT_TRUE(changed_ids().empty());
}

struct LiveEdit {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& folder)> apply;
    Id edited;
};

// Every kind of edit, each made on what the one before left (and was copied back into the set).
std::vector<LiveEdit> every_kind_of_edit(Id file_target, Id folder_target) {
    return {
        {"same-size content in a folder", [](const fs::path&, const fs::path& d) { write_text(d / "a.txt", "WORK A"); },
         folder_target},
        {"same-size content touched back to its old time",
         [](const fs::path& f, const fs::path&) {
             const auto old = fs::last_write_time(f);
             write_text(f, "WoRk");
             fs::last_write_time(f, old);
         },
         file_target},
        {"a link added", [](const fs::path&, const fs::path& d) { fs::create_symlink("a.txt", d / "link"); },
         folder_target},
        {"a link retargeted",
         [](const fs::path&, const fs::path& d) {
             fs::remove(d / "link");
             fs::create_symlink("b.txt", d / "link");
         },
         folder_target},
        {"a rename inside the folder", [](const fs::path&, const fs::path& d) { fs::rename(d / "a.txt", d / "b.txt"); },
         folder_target},
        {"a file replaced by another of the same size",
         [](const fs::path& f, const fs::path&) {
             fs::remove(f);
             write_text(f, "WORK");
         },
         file_target},
        {"a file removed from the folder", [](const fs::path&, const fs::path& d) { fs::remove(d / "b.txt"); },
         folder_target},
    };
}

// The check takes what its records vouch for unread; every kind of edit made after a record was taken
// must still be asked about, and copying it back must settle it.
TEST_F(Edits, EveryKindOfEditIsReportedThoughTheCheckKeepsRecords) {
    activate(work_set);
    const std::vector<LiveEdit> edits = every_kind_of_edit(file_id, folder_id);
    for (const LiveEdit& edit : edits) {
        settle({live_file, live_folder});
        ASSERT_TRUE(changed_ids().empty()) << edit.name;  // records taken that vouch for every file
        ASSERT_TRUE(changed_ids().empty()) << edit.name;  // and taken from them

        edit.apply(live_file, live_folder);
        ASSERT_EQ(changed_ids(), std::vector<Id>{edit.edited}) << edit.name;
        ASSERT_TRUE(adopt_edits_for_program(core, programs, state, program_id, std::nullopt)) << edit.name;
        EXPECT_EQ(snapshot(set_folder), snapshot(live_folder)) << edit.name;
        EXPECT_EQ(read_text(set_file), read_text(live_file)) << edit.name;
    }
    const FingerprintRecords records = load_fingerprint_records(core);
    EXPECT_TRUE(records.find(live_file.native()));
    EXPECT_TRUE(records.find(live_folder.native()));
}

std::size_t reads_under(const std::vector<FileOpCall>& calls, const fs::path& root) {
    return static_cast<std::size_t>(std::ranges::count_if(calls, [&](const FileOpCall& call) {
        return call.op == FileOp::ReadBlocks && call.path.native().starts_with(root.native() + "/");
    }));
}

// state.json restored from a time when Work was live, while another set's version or the originals are:
// what is live is that version, which nobody edited, and the question would offer to copy it over
// Work's own files. An edit of what is live is still one.
struct LiveInstead {
    const char* name;
    bool originals;  // the originals are live, else the versions of another set
};

class EditsUnderAStaleState : public Edits, public ::testing::WithParamInterface<LiveInstead> {};

TEST_P(EditsUnderAStaleState, AnotherVersionLiveIsNoEdit) {
    constexpr Id home_set = 7;
    write_text(dir / "home" / "settings.ini", "home");
    write_text(dir / "home" / "profile" / "a.txt", "home a");
    programs.front().sets.push_back(config_set(
        home_set, "Home", {{file_id, dir / "home" / "settings.ini"}, {folder_id, dir / "home" / "profile"}}));
    activate(work_set);
    const State while_work = state;
    activate(GetParam().originals ? default_set : home_set);
    state = while_work;
    EXPECT_TRUE(changed_ids().empty());

    write_text(live_file, read_text(live_file) + ", edited");
    write_text(live_folder / "a.txt", read_text(live_folder / "a.txt") + ", edited");
    EXPECT_EQ(changed_ids(), (std::vector<Id>{file_id, folder_id}));
}

INSTANTIATE_TEST_SUITE_P(Table, EditsUnderAStaleState,
                         ::testing::Values(LiveInstead{"another_sets_versions", false},
                                           LiveInstead{"the_originals", true}),
                         case_name);

// A switch records the copies it puts in place as it left them: the next check reads nothing of a
// tree nobody touched since, and still asks about every kind of edit made after the switch.
TEST_F(Edits, TheCopiesASwitchMakesAreRecordedAndEveryLaterEditIsStillReported) {
    const fs::path managed = live_folder.parent_path() / ".quendrel";
    // Placing waits, as it would for the edit check, until the staged copies are old enough to be vouched for.
    const BeforePlacing copies_settle = [&]() -> Result<EditsSettled, SwitchError> {
        settle({managed});
        return EditsSettled{};
    };
    for (const LiveEdit& edit : every_kind_of_edit(file_id, folder_id)) {
        activate(default_set);
        {
            auto session = SwitchSession::open(core);
            ASSERT_TRUE(session);
            ASSERT_TRUE(activate_set(session.value(), programs, state, program_id, work_set, false, copies_settle));
        }
        FaultyContext ops(core);
        ASSERT_TRUE(changed_ids(std::nullopt, ops.core()).empty()) << edit.name;
        EXPECT_EQ(reads_under(ops->calls(), live_folder), 0U) << edit.name;

        settle({live_file, live_folder});  // the edit comes later, with change times of its own
        edit.apply(live_file, live_folder);
        ASSERT_EQ(changed_ids(std::nullopt, ops.core()), std::vector<Id>{edit.edited}) << edit.name;
        ASSERT_TRUE(adopt_edits_for_program(ops.core(), programs, state, program_id, std::nullopt)) << edit.name;
    }
}

std::size_t calls_on(const std::vector<FileOpCall>& calls, FileOp op, const fs::path& file) {
    return static_cast<std::size_t>(std::ranges::count_if(calls, [&](const FileOpCall& call) {
        return call.op == op && call.path.native().starts_with(file.native());
    }));
}

// A switch with its edit check reads the records once and writes them once: what the check learnt of
// a target the switch leaves alone is kept with the switch's own, so the next check reads nothing of it.
TEST_F(Edits, ASwitchReadsItsRecordsOnceAndKeepsWhatItsEditCheckLearnt) {
    constexpr Id other_set = 7;
    const fs::path other_file = dir / "sets" / "other.ini";
    write_text(other_file, "other");
    programs.front().sets.push_back(config_set(other_set, "Other", {{file_id, other_file}, {folder_id, set_folder}}));
    activate(work_set);
    write_text(live_folder / "a.txt", "edited a");
    settle({live_folder});

    FaultyContext ops(core);
    {
        auto session = SwitchSession::open(ops.core());
        ASSERT_TRUE(session);
        const auto changed = list_changed_files(ops.core(), programs, state, program_id, std::nullopt,
                                                session.value().fingerprints());
        ASSERT_EQ(changed.size(), 1U);
        EXPECT_EQ(changed.front().target_id, folder_id);
        ASSERT_TRUE(activate_set(session.value(), programs, state, program_id, other_set, false));
    }
    EXPECT_EQ(read_text(live_file), "other");
    const fs::path cache = switch_data_folder() / fingerprint_records_file_name;
    EXPECT_EQ(calls_on(ops->calls(), FileOp::OpenFile, cache), 1U);
    EXPECT_EQ(calls_on(ops->calls(), FileOp::WriteUnflushedFile, cache), 1U);

    FaultyContext next(core);
    EXPECT_EQ(changed_ids(std::nullopt, next.core()), std::vector<Id>{folder_id});
    EXPECT_EQ(reads_under(next->calls(), live_folder), 0U);
}

// A check keeps a record anew only where the one it had could not vouch for what it found: such a
// record is renewed once, and after that the check reads nothing and leaves the records' file alone.
TEST_F(Edits, ACheckRenewsARecordOnlyWhereItCouldNotVouch) {
    activate(work_set);
    settle({live_file, live_folder});
    ASSERT_TRUE(changed_ids().empty());
    RecordsByPath records = records_by_path(load_fingerprint_records(core));
    records.at(live_folder.native()).taken_ns = 0;  // as if taken before its files were made: it vouches for none
    ASSERT_TRUE(save_fingerprint_records(core, records));
    const fs::path cache = switch_data_folder() / fingerprint_records_file_name;

    FaultyContext renewing(core);
    ASSERT_TRUE(changed_ids(std::nullopt, renewing.core()).empty());
    EXPECT_GT(reads_under(renewing->calls(), live_folder), 0U);
    EXPECT_EQ(calls_on(renewing->calls(), FileOp::WriteUnflushedFile, cache), 1U);

    FaultyContext settled(core);
    ASSERT_TRUE(changed_ids(std::nullopt, settled.core()).empty());
    EXPECT_EQ(reads_under(settled->calls(), live_folder), 0U);
    EXPECT_EQ(calls_on(settled->calls(), FileOp::WriteUnflushedFile, cache), 0U);
}

// A set's version that its record vouches for is copied unread, and what a switch places is still
// what a full reading gives: whatever changed in the version between two switches, or while it was
// being copied.
TEST_F(Edits, AVersionIsCopiedUnreadWhereItsRecordVouchesAndReadWhereItChanged) {
    const auto switch_to_work = [&](const char* after, const CoreContext* in = nullptr) {
        activate(default_set, in ? *in : core);
        activate(work_set, in ? *in : core);
        EXPECT_EQ(snapshot(live_folder), snapshot(set_folder)) << after;
        EXPECT_EQ(read_text(live_file), read_text(set_file)) << after;
        EXPECT_EQ(state.applied.at(folder_id), content_hash(real_files(), live_folder)) << after;
        EXPECT_EQ(state.applied.at(file_id), content_hash(real_files(), live_file)) << after;
    };
    write_text(set_folder / "b.txt", "work b");
    settle({set_file, set_folder});
    switch_to_work("the first switch");

    // The record is believed: a forged one gives its own fingerprint, which no reading would.
    const RecordsByPath honest = records_by_path(load_fingerprint_records(core));
    RecordsByPath forged = honest;
    forged.at(set_folder.native()).entries.at(0).after ^= 1;
    ASSERT_TRUE(save_fingerprint_records(core, forged));
    activate(default_set);
    activate(work_set);
    EXPECT_NE(state.applied.at(folder_id), content_hash(real_files(), live_folder));
    ASSERT_TRUE(save_fingerprint_records(core, honest));

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"same-size content touched back to its old time",
         [&] {
             const auto old = fs::last_write_time(set_folder / "a.txt");
             write_text(set_folder / "a.txt", "WORK A");
             fs::last_write_time(set_folder / "a.txt", old);
         }},
        {"a file replaced by another of the same size",
         [&] {
             fs::remove(set_file);
             write_text(set_file, "WORK");
         }},
        {"a file added", [&] { write_text(set_folder / "c.txt", "work c"); }},
        {"a file removed", [&] { fs::remove(set_folder / "b.txt"); }},
    };
    for (const auto& [name, change] : changes) {
        settle({set_file, set_folder});
        switch_to_work(name);  // records what the next switch copies, and vouches for it
        change();
        switch_to_work(name);
    }

    // Changed while the kernel copies it, or grown after it was opened, before the copy that goes only
    // as far as it went then: the copy is made again, reading.
    for (const auto& [op, text] : {std::pair{FileOp::FileInfo, "w0rk a"},
                                   std::pair{FileOp::CopyFile, "w0rk a, grown after it was opened"}}) {
        settle({set_file, set_folder});
        switch_to_work("a last switch");
        FaultyContext ops(core);
        ops->before_matching(op, set_folder / "a.txt", [&, text = text] { write_text(set_folder / "a.txt", text); });
        switch_to_work(text, &ops.core());
        EXPECT_EQ(read_text(live_folder / "a.txt"), text);
    }
}

// The cache keeps records only of what is switched: a path no program switches any more loses its
// record, a target whose original is back loses its copy's, and a set's version keeps its own.
TEST_F(Edits, ASwitchKeepsRecordsOnlyOfWhatIsSwitched) {
    activate(work_set);
    RecordsByPath records = records_by_path(load_fingerprint_records(core));
    const fs::path gone = dir / "game" / "no longer a target.ini";
    records.insert_or_assign(gone.native(), records.at(live_file.native()));
    ASSERT_TRUE(save_fingerprint_records(core, records));

    activate(default_set);
    const FingerprintRecords kept = load_fingerprint_records(core);
    EXPECT_FALSE(kept.find(gone.native()));
    EXPECT_FALSE(kept.find(live_file.native()));
    EXPECT_FALSE(kept.find(live_folder.native()));
    EXPECT_TRUE(kept.find(set_file.native()));
    EXPECT_TRUE(kept.find(set_folder.native()));
}

// The records are a cache: whatever their file holds when it is not whole, the check reads everything.
// A whole record is believed for a file it vouches for, which shows that the check takes it.
TEST_F(Edits, TheCheckReadsEverythingWhenItsRecordsAreUnusable) {
    activate(work_set);
    settle({live_file, live_folder});
    ASSERT_TRUE(changed_ids().empty());
    const fs::path cache = switch_data_folder() / fingerprint_records_file_name;
    const std::string whole = read_text(cache);

    write_text(live_folder / "a.txt", "WORK A");
    for (const std::string& damaged : {std::string{}, whole.substr(0, whole.size() / 2), whole + "r 1 0 x00\n",
                                       std::string("quendrel fingerprints 1\nsum 0\n")}) {
        write_text(cache, damaged);
        EXPECT_EQ(changed_ids(), std::vector<Id>{folder_id});
    }

    RecordsByPath forged = records_by_path(*parse_fingerprint_records(whole));
    forged.at(live_file.native()).entries.at(0).after ^= 1;
    ASSERT_TRUE(save_fingerprint_records(core, forged));
    EXPECT_EQ(changed_ids(), (std::vector<Id>{file_id, folder_id}));
}

// A record's time is range-checked: one taken at the earliest time there is, or after the check began,
// vouches for nothing, so a forged content in it is never believed.
TEST_F(Edits, ARecordTakenAtATimeOutOfRangeVouchesForNothing) {
    activate(work_set);
    settle({live_file, live_folder});
    ASSERT_TRUE(changed_ids().empty());
    const RecordsByPath honest = records_by_path(load_fingerprint_records(core));
    for (const std::int64_t taken : {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        RecordsByPath forged = honest;
        forged.at(live_file.native()).taken_ns = taken;
        forged.at(live_file.native()).entries.at(0).after ^= 1;
        ASSERT_TRUE(save_fingerprint_records(core, forged));
        EXPECT_TRUE(changed_ids().empty()) << taken;
    }
}

TEST_F(Edits, NothingIsReportedWhileTheDefaultSetIsActive) {
    activate(work_set);
    activate(default_set);
    write_text(live_file, "edited original");
    EXPECT_TRUE(changed_ids().empty());
    EXPECT_TRUE(list_changed_files(core, programs, state, 99, std::nullopt).empty());
}

TEST_F(Edits, CopyingBackPutsTheEditsIntoTheSetAndStopsReportingThem) {
    activate(work_set);
    write_text(live_file, "edited");
    write_text(live_folder / "sub" / "new.txt", "new");
    fs::remove(set_file);  // deleted meanwhile: created again at its old path

    const auto adopted = adopt_edits(core, state,
                                     list_changed_files(core, programs, state, program_id, std::nullopt));
    ASSERT_TRUE(adopted) << adopted.error();
    EXPECT_TRUE(adopted.value().empty());
    EXPECT_EQ(read_text(set_file), "edited");
    EXPECT_EQ(snapshot(set_folder), snapshot(live_folder));
    EXPECT_TRUE(changed_ids().empty());
    EXPECT_EQ(snapshot(dir / "sets").size(), snapshot(set_folder).size() + 2);  // no helper files left
}

TEST_F(Edits, CopyingBackIntoAFolderWrittenWithATrailingSlashReplacesTheFolder) {
    programs.front().sets.back().files.back().path = set_folder.string() + "/";
    activate(work_set);
    write_text(live_folder / "a.txt", "edited a");
    const auto adopted = adopt_edits(core, state,
                                     list_changed_files(core, programs, state, program_id, std::nullopt));
    ASSERT_TRUE(adopted) << adopted.error();
    EXPECT_EQ(snapshot(set_folder), snapshot(live_folder));
}

TEST_F(Edits, AFailedCopyBackLeavesTheSetFileAndStopsThere) {
    activate(work_set);
    write_text(live_file, "edited");
    write_text(live_folder / "a.txt", "edited a");
    const auto sets_before = snapshot(dir / "sets");
    const State state_before = state;
    const std::string pid = std::to_string(::getpid());
    const fs::path fresh = set_file.string() + ".bv-takeover-new-" + pid;
    const fs::path record_written = switch_data_folder() / ("copy-back.json." + pid + ".tmp");
    const std::string denied = "Access denied (administrator privileges required?).";
    // The record of the copy-back lives in the user's own data folder: no administrator is needed there.
    const std::string data_folder_denied = "The data folder " + switch_data_folder().string() +
                                           " is not writable: access to " +
                                           (switch_data_folder() / "copy-back.json").string() + " was denied.";
    const struct {
        FileOp op;
        fs::path path;
        std::string reason;
    } failures[] = {{FileOp::WriteFile, record_written, data_folder_denied},
                    {FileOp::CopyFile, live_file, denied},
                    {FileOp::SyncFileSystem, dir / "sets", denied},
                    {FileOp::Exchange, fresh, denied},
                    {FileOp::SyncFolder, dir / "sets", denied}};
    for (const auto& [op, path, reason] : failures) {
        FaultyContext ops(core);
        ops->fail_matching(op, path, EACCES);
        const auto adopted = adopt_edits(ops.core(), state,
                                         list_changed_files(ops.core(), programs, state, program_id, std::nullopt));
        ASSERT_FALSE(adopted) << path;
        EXPECT_EQ(adopted.error(), "Failed to copy back to " + set_file.string() + ": " + reason) << path;
        EXPECT_EQ(snapshot(dir / "sets"), sets_before) << path;
        EXPECT_EQ(state, state_before) << path;
    }
}

// A set's file to keep that cannot be moved to its kept name now is kept by the next run, which says
// where.
TEST_F(Edits, ASetFileToKeepThatCannotBeMovedNowIsKeptByTheNextRun) {
    activate(work_set);
    write_text(live_file, "edited");
    write_text(set_file, "edited in the set");
    const fs::path fresh = set_file.string() + ".bv-takeover-new-" + std::to_string(::getpid());
    {
        FaultyContext ops(core);
        ops->fail_matching(FileOp::Rename, fresh, EIO);
        const auto adopted = adopt_edits(ops.core(), state,
                                         list_changed_files(ops.core(), programs, state, program_id, std::vector<Id>{file_id}));
        ASSERT_TRUE(adopted) << adopted.error();
        EXPECT_TRUE(adopted.value().empty());
    }
    EXPECT_EQ(read_text(set_file), "edited");
    EXPECT_EQ(read_text(fresh), "edited in the set");
    const auto next = SwitchSession::open(core);
    ASSERT_TRUE(next) << next.error();
    EXPECT_EQ(next.value().recovered(), std::vector<std::string>{"The set's file " + set_file.string() +
                                                                 " had been changed since it was applied; it was kept "
                                                                 "as " + set_file.string() + ".kept before the edits "
                                                                 "were copied back."});
    EXPECT_EQ(read_text(set_file.string() + ".kept"), "edited in the set");
    EXPECT_FALSE(fs::exists(fresh));
}

// What is recorded is the fingerprint the switch took while copying, as its journal holds it, never a
// later look at the live file: an edit made meanwhile must still count as an edit.
TEST_F(Edits, AppliedFingerprintsFollowWhatASwitchPutInPlace) {
    state.applied[kept_id] = 1;
    state.applied[folder_id] = 1;
    state.applied[9] = 1;
    SwitchJournal journal;
    journal.change = {program_id, work_set, "Game", "Work"};
    ItemPlan file{file_id, live_file, TargetKind::File, true, {}, {}, {}};
    file.fingerprint = 77;
    journal.items = {file, ItemPlan{folder_id, live_folder, TargetKind::Folder, false, {}, {}, {}},
                     // A set version whose copy has no fingerprint (a journal of an older version).
                     ItemPlan{9, dir / "unreadable", TargetKind::File, true, {}, {}, {}}};
    record_switch(state, journal);
    EXPECT_EQ(state.applied, (std::map<Id, Fingerprint>{{file_id, 77}, {kept_id, 1}}));
    EXPECT_NE(content_hash(real_files(), live_file), std::optional<Fingerprint>(77));
    EXPECT_EQ(state.active, (std::map<Id, Id>{{program_id, work_set}}));
}

TEST(ChangedFilesMessage, ListsLiveAndSetNamesInBothLanguages) {
    const std::vector<ChangedFile> changed = {{"/g/settings.ini", 1, TargetKind::File, "/sets/work.ini"},
                                              {"/g/profile/", 2, TargetKind::Folder, "/"}};
    EXPECT_EQ(changed_files_message(UiLanguage::English, UserFolders{}, changed),
              "The following files were modified since the active config set copied them:\n\n"
              "• settings.ini  →  work.ini\n• profile  →  /\n\n"
              "Copy these changes back into the set's files? Otherwise they will be lost.\n\n"
              "Yes = keep changes\nNo = discard\nCancel = do nothing");
    const std::string german = changed_files_message(UiLanguage::German, UserFolders{}, {changed.front()});
    EXPECT_EQ(german,
              "Folgende Dateien wurden geändert, seit das aktive Configset sie aufkopiert hat:\n\n"
              "• settings.ini  →  work.ini\n\n"
              "Sollen die Änderungen in die Dateien des Sets übernommen werden? Sonst gehen sie verloren.\n\n"
              "Ja = übernehmen\nNein = verwerfen\nAbbrechen = nichts tun");
}

// However many files were edited, the question names at most ten lines of them, the last counting the
// rest, so that its box keeps its buttons on the screen.
TEST(ChangedFilesMessage, NamesTheFirstFilesAndCountsTheRest) {
    struct Case {
        std::size_t edited;
        std::size_t named;
        const char* english_rest;  // empty: every file is named
        const char* german_rest;
    };
    for (const Case& c : {Case{1, 1, "", ""}, Case{10, 10, "", ""}, Case{11, 9, "… and 2 more", "… und 2 weitere"},
                          Case{100, 9, "… and 91 more", "… und 91 weitere"}}) {
        std::vector<ChangedFile> changed;
        for (std::size_t i = 0; i < c.edited; ++i) {
            const std::string n = std::to_string(i);
            changed.push_back({"/g/live" + n + ".ini", static_cast<Id>(i + 1), TargetKind::File, "/sets/v" + n + ".ini"});
        }
        for (const auto& [language, rest, before, after] :
             {std::tuple{UiLanguage::English, c.english_rest, "copied them:\n\n", "\n\nCopy these changes back"},
              std::tuple{UiLanguage::German, c.german_rest, "aufkopiert hat:\n\n", "\n\nSollen die Änderungen"}}) {
            std::string list;
            for (std::size_t i = 0; i < c.named; ++i) {
                const std::string n = std::to_string(i);
                list += (i == 0 ? "" : "\n") + ("• live" + n + ".ini  →  v" + n + ".ini");
            }
            if (*rest != '\0') list += std::string("\n") + rest;
            const std::string message = changed_files_message(language, UserFolders{}, changed);
            EXPECT_NE(message.find(before + list + after), std::string::npos) << c.edited << "\n" << message;
        }
    }
}

TEST(ChangedMappings, YieldsTargetsWhoseVersionTheEditChanges) {
    const std::vector<Target> targets = {{1, "/g/a", TargetKind::File}, {2, "/g/b", TargetKind::File},
                                         {3, "/g/c", TargetKind::File}, {4, "/g/d", TargetKind::File},
                                         {5, "/g/e", TargetKind::File}};
    const ConfigSet set = config_set(9, "Work", {{1, "/s/a"}, {3, "/s/c"}, {4, "/s/d"}, {4, "/s/other"}});
    const std::map<Id, fs::path> pending = {{2, "/s/b"}, {3, "/s/c/"}, {4, "/s/x"}};
    // 1 loses its file, 2 gains one, 3 differs only by a trailing "/", 4 changes, 5 has none either way.
    EXPECT_EQ(changed_mappings(UserFolders{}, targets, pending, set), (std::vector<Id>{1, 2, 4}));
}

}  // namespace
}  // namespace quendrel::testing
