#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "base/ui_language.h"
#include "platform/fake/faulty_context.h"
#include "program_fixture.h"
#include "support/case_name.h"
#include "platform/process.h"
#include "support/local_users.h"
#include "support/loop_mount.h"
#include "support/root_cases.h"
#include "support/temp_folder.h"
#include "switching.h"
#include "switcher/copy_back.h"
#include "switcher/copy_back_record.h"
#include "switcher/edit_detection.h"
#include "switcher/fingerprint.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

// What is at a path: a file's description, or every entry of a folder; nothing when it is missing.
TreeSnapshot content_of(const fs::path& p) {
    const auto status = fs::symlink_status(p);
    if (!fs::exists(status)) return {};
    if (fs::is_directory(status)) return snapshot(p);
    return {{"", describe_entry(p)}};
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// A program with one target, the set Work live on it, the live target edited since, and maybe the
// set's own file too (the window's "Open" invites it). Or, with `live_as_home`, the live target holds
// what the set Home holds for it instead of an edit, as a copy-back finds it when it came to hold that
// after the edit check listed it. Its folder is made in `base`.
class CopyBackWorld {
public:
    static constexpr Id program_id = 1, target_id = 2, default_set = 3, work_set = 4, home_set = 5;

    CopyBackWorld(TargetKind kind, bool set_edited, bool live_as_home = false,
                  const fs::path& base = fs::temp_directory_path(), bool read_only = false)
        : dir(base), kind_(kind), live_as_home_(live_as_home) {
        if (kind == TargetKind::File) {
            write_text(live(), "original");
            write_text(version(), "work");
        } else {
            write_text(live() / "a.txt", "original a");
            write_text(version() / "a.txt", "work a");
            write_text(version() / "sub" / "b.txt", "work b");
        }
        write_text(kind == TargetKind::File ? home() : home() / "a.txt", "home");
        programs = {Program{program_id,
                            "Game",
                            {file_target(target_id, live(), kind)},
                            {config_set(default_set, "Default", {}), config_set(work_set, "Work", {{target_id, version()}}),
                             config_set(home_set, "Home", {{target_id, home()}})}}};
        const auto done = activate_in_session(programs, state, program_id, work_set, false);
        EXPECT_TRUE(done) << done.error().message;
        if (live_as_home) {
            fs::remove_all(live());
            fs::copy(home(), live(), fs::copy_options::recursive);
        } else {
            write_text(kind == TargetKind::File ? live() : live() / "sub" / "new.txt", "edited live");
        }
        if (set_edited) write_text(kind == TargetKind::File ? version() : version() / "a.txt", "edited in the set");
        // The user has taken write permission from the live target and the set's version, and from the
        // folders inside them.
        if (read_only) {
            for (const fs::path& top : {live(), version()}) {
                for (const auto& entry : fs::recursive_directory_iterator(top))
                    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::remove);
                fs::permissions(top, fs::perms::owner_write, fs::perm_options::remove);
            }
        }
    }

    fs::path live() const { return dir / "game" / (kind_ == TargetKind::File ? "settings.ini" : "profile"); }
    fs::path version() const { return dir / "sets" / (kind_ == TargetKind::File ? "work.ini" : "profile"); }
    fs::path home() const { return dir / "home" / (kind_ == TargetKind::File ? "home.ini" : "profile"); }
    fs::path sets() const { return dir / "sets"; }

    std::vector<ChangedFile> changed() const {
        if (live_as_home_) {
            const fs::path backup = live().parent_path() / ".quendrel" / (live().filename().string() + ".bakbv");
            return {ChangedFile{live().string(), target_id, kind_, version(), {home(), backup}}};
        }
        return list_changed_files(switch_context(), programs, state, program_id, std::nullopt);
    }

    // The entries beside the set's file that hold what it held before: "….kept", "….kept-2", ...
    std::vector<fs::path> kept() const {
        std::vector<fs::path> found;
        for (const std::string& name : names_in(sets())) {
            if (name.starts_with(version().filename().string() + ".kept")) found.push_back(sets() / name);
        }
        return found;
    }

    TempFolder dir;
    std::vector<Program> programs;
    State state;

private:
    TargetKind kind_;
    bool live_as_home_;
};

enum class Fault { Kill, PowerCut, Failure };

struct SweepCase {
    const char* name;
    TargetKind kind;
    bool set_edited;
    Fault fault;
    bool live_as_home = false;
    bool read_only = false;
};

// A failure is one a disk gives, taken in turn.
void arm(FaultyFileOps& ops, Fault fault, std::size_t call) {
    constexpr int errors[] = {EIO, ENOSPC, EACCES, EROFS};
    switch (fault) {
    case Fault::Kill: ops.stop_at(call); break;
    case Fault::PowerCut: ops.cut_power_at(call); break;
    case Fault::Failure: ops.fail_call(call, errors[call % std::size(errors)]); break;
    }
}

class CopyBackFaults : public ::testing::TestWithParam<SweepCase> {};

// A copy-back stopped, cut off or failed at each of its calls in turn: what it reports is true, the
// set's file is at its path, whole, old or new, the next run leaves no helper and keeps what the set's
// file held when it had changed since it was applied, and the next edit check asks exactly when the
// set's file does not hold the edit.
TEST_P(CopyBackFaults, LeaveTheSetsFileWholeAndTheNextRunClearsEveryHelper) {
    const SweepCase& c = GetParam();
    std::size_t calls = 0;
    {
        CopyBackWorld reference(c.kind, c.set_edited, c.live_as_home, fs::temp_directory_path(), c.read_only);
        const auto changed = reference.changed();
        ASSERT_EQ(changed.size(), 1U);
        FaultyContext ops(switch_context());
        const auto adopted = adopt_edits(ops.core(), reference.state, changed);
        ASSERT_TRUE(adopted) << adopted.error();
        calls = ops->call_count();
    }
    // Another version live is only read and compared: fewer calls to stop.
    ASSERT_GT(calls, c.live_as_home ? 5U : 10U);
    for (std::size_t call = 1; call <= calls; ++call) {
        const std::string at = "call " + std::to_string(call);
        CopyBackWorld world(c.kind, c.set_edited, c.live_as_home, fs::temp_directory_path(), c.read_only);
        const TreeSnapshot old = content_of(world.version());
        const TreeSnapshot edit = content_of(world.live());
        const State state_before = world.state;
        const auto changed = world.changed();
        bool reported_done = false;
        {
            FaultyContext ops(switch_context());
            arm(ops.get(), c.fault, call);
            const auto adopted = adopt_edits(ops.core(), world.state, changed);
            reported_done = adopted.ok();
        }
        if (reported_done && c.live_as_home) {
            // What is live is another version, no edit: nothing is copied back.
            EXPECT_EQ(content_of(world.version()), old) << at;
            EXPECT_EQ(world.state, state_before) << at;
        } else if (reported_done) {
            EXPECT_EQ(content_of(world.version()), edit) << at;
            EXPECT_EQ(world.state.applied.at(CopyBackWorld::target_id),
                      content_hash(switch_context().files, world.version())) << at;
        } else {
            EXPECT_EQ(world.state, state_before) << at;
        }

        const auto next = SwitchSession::open(switch_context());
        ASSERT_TRUE(next) << at << ": " << next.error();
        const TreeSnapshot now = content_of(world.version());
        EXPECT_TRUE(now == old || now == edit) << at;
        for (const std::string& name : names_in(world.sets()))
            EXPECT_EQ(name.find("bv-takeover"), std::string::npos) << at << ": " << name;
        EXPECT_FALSE(fs::exists(switch_data_folder() / copy_back_record_file_name)) << at;
        // What the set's file held is kept when it changed since it was applied, or the copy held
        // another version, or it could not be read to tell: never lost, never kept twice.
        const auto kept = world.kept();
        EXPECT_LE(kept.size(), 1U) << at;
        if ((c.set_edited || c.live_as_home) && now != old) {
            EXPECT_EQ(kept.size(), 1U) << at;
        }
        for (const fs::path& entry : kept) EXPECT_EQ(content_of(entry), old) << at;
        // state.json may not have taken the copy-back: a set's file that holds the edit is no edit to lose.
        world.state = state_before;
        if (!c.live_as_home) {
            EXPECT_EQ(world.changed().empty(), now == edit) << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryCall, CopyBackFaults,
    ::testing::Values(SweepCase{"FileKilled", TargetKind::File, false, Fault::Kill},
                      SweepCase{"FileCutOff", TargetKind::File, false, Fault::PowerCut},
                      SweepCase{"FileFailing", TargetKind::File, false, Fault::Failure},
                      SweepCase{"EditedSetFileKilled", TargetKind::File, true, Fault::Kill},
                      SweepCase{"EditedSetFileCutOff", TargetKind::File, true, Fault::PowerCut},
                      SweepCase{"EditedSetFileFailing", TargetKind::File, true, Fault::Failure},
                      SweepCase{"FolderKilled", TargetKind::Folder, false, Fault::Kill},
                      SweepCase{"FolderCutOff", TargetKind::Folder, false, Fault::PowerCut},
                      SweepCase{"EditedSetFolderKilled", TargetKind::Folder, true, Fault::Kill},
                      SweepCase{"EditedSetFolderFailing", TargetKind::Folder, true, Fault::Failure},
                      SweepCase{"AnotherVersionKilled", TargetKind::File, false, Fault::Kill, true},
                      SweepCase{"AnotherVersionCutOff", TargetKind::File, false, Fault::PowerCut, true},
                      SweepCase{"AnotherVersionFailing", TargetKind::File, false, Fault::Failure, true},
                      SweepCase{"AnotherVersionFolderKilled", TargetKind::Folder, false, Fault::Kill, true},
                      SweepCase{"ReadOnlyFolderFailing", TargetKind::Folder, false, Fault::Failure, false, true}),
    case_name);

// A copy-back killed once it swapped the edit in, and the set's file system mounted again under another
// device number before the next run: the set's own file, changed since it was applied, is still known
// by what the record says of it, and kept, not removed as the copy.
TEST(CopyBack, ASetFileChangedSinceItWasAppliedIsKeptAfterARemount) {
    for (const TargetKind kind : {TargetKind::File, TargetKind::Folder}) {
        LoopMount disk;
        if (const auto why = disk.unavailable()) GTEST_SKIP() << *why;
        CopyBackWorld world(kind, true, false, disk.path());
        const TreeSnapshot old = content_of(world.version());
        const TreeSnapshot edit = content_of(world.live());
        const auto changed = world.changed();
        ASSERT_EQ(changed.size(), 1U);
        const std::string helper = world.version().filename().string() + ".bv-takeover-new-" +
                                   std::to_string(current_process_id());
        {
            FaultyContext ops(switch_context());
            ops->before_matching(FileOp::Exchange, world.sets() / helper, [&ops] { ops->stop_at(2); });
            ASSERT_FALSE(adopt_edits(ops.core(), world.state, changed));
        }
        ASSERT_EQ(content_of(world.sets() / helper), old);
        ASSERT_TRUE(disk.mount_under_another_device()) << disk.unavailable().value_or("");

        const auto next = SwitchSession::open(switch_context());
        ASSERT_TRUE(next) << next.error();
        EXPECT_EQ(content_of(world.version()), edit);
        EXPECT_FALSE(fs::exists(world.sets() / helper));
        const auto kept = world.kept();
        ASSERT_EQ(kept.size(), 1U);
        EXPECT_EQ(content_of(kept.front()), old);
    }
}

// The record is on users' disks: one written before it kept the set's file's birth time still names
// the file by device and inode, and one written now keeps the birth time.
TEST(CopyBackRecord, IsReadWithOrWithoutTheBirthOfTheSetsFile) {
    const std::string earlier = R"({"format": 1, "set_file": "/s/work.ini", "helper": "work.ini.bv-takeover-new-7",)"
                                R"( "kept": "work.ini.kept", "keep": true, "device": 2049, "inode": 12})";
    const auto read = parse_copy_back_records(earlier);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1U);
    EXPECT_EQ(read->front().set_file_identity, (EntryIdentity{2049, 12, 0}));

    CopyBackRecord now = read->front();
    now.set_file_identity->born_ns = 1767225600123456789;
    ASSERT_TRUE(write_copy_back_records(switch_context(), {now}));
    const auto text = read_copy_back_record_text(switch_context());
    remove_copy_back_record(switch_context());
    ASSERT_TRUE(text && text.value());
    const auto written = parse_copy_back_records(*text.value());
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, CopyBackRecords{now});
}

// A set's file that changed since it was applied is kept beside it before the edit replaces it, each
// time under a name of its own, and the note says where.
TEST(CopyBack, KeepsASetFileEditedSinceItWasAppliedAndSaysWhere) {
    for (const TargetKind kind : {TargetKind::File, TargetKind::Folder}) {
        CopyBackWorld world(kind, true);
        const TreeSnapshot set_edit = content_of(world.version());
        const auto adopted = adopt_edits(switch_context(), world.state, world.changed());
        ASSERT_TRUE(adopted) << adopted.error();
        const fs::path kept = world.version().string() + ".kept";
        EXPECT_EQ(adopted.value(), std::vector<std::string>{
                                       "The set's file " + world.version().string() +
                                       " had been changed since it was applied; it was kept as " + kept.string() +
                                       " before the edits were copied back."});
        EXPECT_EQ(content_of(kept), set_edit);
        EXPECT_EQ(content_of(world.version()), content_of(world.live()));

        // Edited again on both sides: the earlier kept file stays as it is.
        write_text(kind == TargetKind::File ? world.live() : world.live() / "a.txt", "edited live again");
        write_text(kind == TargetKind::File ? world.version() : world.version() / "a.txt", "edited in the set again");
        const TreeSnapshot second_edit = content_of(world.version());
        const auto again = adopt_edits(switch_context(), world.state, world.changed());
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(content_of(kept), set_edit);
        EXPECT_EQ(content_of(kept.string() + "-2"), second_edit);
        EXPECT_EQ(world.kept().size(), 2U);
    }

    // In German.
    CopyBackWorld world(TargetKind::File, true);
    FaultyContext german(switch_context());
    german.core().text_language->choose(UiLanguage::German);
    const auto adopted = adopt_edits(german.core(), world.state, world.changed());
    ASSERT_TRUE(adopted) << adopted.error();
    EXPECT_EQ(adopted.value(), std::vector<std::string>{"Die Datei des Sets " + world.version().string() +
                                                        " war seit dem Anwenden geändert worden; sie wurde als " +
                                                        world.version().string() +
                                                        ".kept aufbewahrt, bevor die Änderungen übernommen wurden."});
}

// A live target that holds another version of itself (another set's file, or the original) when it is
// copied back is no edit of the set's file: the set's file is kept, and the note says why and where.
// The fault sweep above fails the reading of those versions too: one that cannot be read to tell keeps
// the set's file as well.
// A live target that holds another version of it (a state.json older than the files made it look like
// an edit) is no edit: the set's file stays as it is, nothing is kept beside it, and state.json is not
// told otherwise. One that cannot be compared with the other versions is not copied back either.
TEST(CopyBack, LeavesTheSetsFileAloneWhenTheLiveTargetHoldsAnotherVersion) {
    for (const TargetKind kind : {TargetKind::File, TargetKind::Folder}) {
        CopyBackWorld world(kind, false, true);
        const TreeSnapshot work = content_of(world.version());
        const State state_before = world.state;
        const auto adopted = adopt_edits(switch_context(), world.state, world.changed());
        ASSERT_TRUE(adopted) << adopted.error();
        EXPECT_TRUE(adopted.value().empty());
        EXPECT_EQ(content_of(world.version()), work);
        EXPECT_TRUE(world.kept().empty());
        EXPECT_EQ(world.state, state_before);
    }

    CopyBackWorld world(TargetKind::File, false, true);
    const TreeSnapshot work = content_of(world.version());
    FaultyContext ops(switch_context());
    ops->fail_matching(FileOp::OpenFile, world.home(), EIO);
    const auto adopted = adopt_edits(ops.core(), world.state, world.changed());
    ASSERT_FALSE(adopted);
    EXPECT_EQ(adopted.error(), "Failed to copy back to " + world.version().string() +
                                   ": The drive reported an input/output error.");
    EXPECT_EQ(content_of(world.version()), work);
}

// A set's file replaced while the copy-back runs (an editor saves it) is kept too, though it was as
// applied when the copy-back looked.
TEST(CopyBack, KeepsASetFileReplacedWhileItRuns) {
    CopyBackWorld world(TargetKind::File, false);
    FaultyContext ops(switch_context());
    ops->before_matching(FileOp::Exchange, world.sets() / ("work.ini.bv-takeover-new-" + std::to_string(::getpid())),
                         [&] {
                             write_text(world.sets() / "saved", "saved by an editor");
                             fs::rename(world.sets() / "saved", world.version());
                         });
    const auto adopted = adopt_edits(ops.core(), world.state, world.changed());
    ASSERT_TRUE(adopted) << adopted.error();
    EXPECT_EQ(read_text(world.version()), "edited live");
    EXPECT_EQ(read_text(world.version().string() + ".kept"), "saved by an editor");
    EXPECT_EQ(adopted.value().size(), 1U);
}

// Such a file that cannot be moved to its kept name stays where the swap put it, and the note says
// where: the next run, whose record knows nothing of it, must not take it for the live copy.
TEST(CopyBack, ASetFileReplacedWhileItRunsThatCannotBeMovedStaysAndTheNoteSaysWhere) {
    CopyBackWorld world(TargetKind::File, false);
    const fs::path helper = world.sets() / ("work.ini.bv-takeover-new-" + std::to_string(::getpid()));
    {
        FaultyContext ops(switch_context());
        ops->before_matching(FileOp::Exchange, helper, [&] {
            write_text(world.sets() / "saved", "saved by an editor");
            fs::rename(world.sets() / "saved", world.version());
        });
        ops->fail_matching(FileOp::Rename, helper, EIO);
        const auto adopted = adopt_edits(ops.core(), world.state, world.changed());
        ASSERT_TRUE(adopted) << adopted.error();
        EXPECT_EQ(adopted.value(), std::vector<std::string>{"The set's file " + world.version().string() +
                                                            " had been changed since it was applied; it was kept "
                                                            "as " + helper.string() + " before the edits were copied back."});
    }
    ASSERT_TRUE(SwitchSession::open(switch_context()));
    EXPECT_EQ(read_text(helper), "saved by an editor");
    EXPECT_EQ(read_text(world.version()), "edited live");
}

// Whatever has the helper's name before the copy-back (a set's file kept there by an earlier one, as a
// note said) is no helper of this one: it stays as it is, and the copy-back takes the next name.
TEST(CopyBack, LeavesAnEntryAtTheHelpersNameAlone) {
    CopyBackWorld world(TargetKind::File, false);
    const fs::path taken = world.sets() / ("work.ini.bv-takeover-new-" + std::to_string(::getpid()));
    write_text(taken, "kept by an earlier copy-back");
    const auto adopted = adopt_edits(switch_context(), world.state, world.changed());
    ASSERT_TRUE(adopted) << adopted.error();
    EXPECT_EQ(read_text(world.version()), "edited live");
    EXPECT_EQ(read_text(taken), "kept by an earlier copy-back");
    EXPECT_EQ(names_in(world.sets()).size(), 2U);
}

// Another user who creates files in a sticky set folder never gets the set's file's name: at every
// call of the copy-back the name holds the set's file, old or new, and it stays the user's.
TEST(CopyBack, AnotherUserNeverWinsTheSetFilesNameInAStickyFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    std::size_t calls = 0;
    {
        CopyBackWorld reference(TargetKind::File, false);
        FaultyContext ops(switch_context());
        const auto adopted = adopt_edits(ops.core(), reference.state, reference.changed());
        ASSERT_TRUE(adopted) << adopted.error();
        calls = ops->call_count();
    }
    for (std::size_t call = 1; call <= calls; ++call) {
        const std::string at = "call " + std::to_string(call);
        CopyBackWorld world(TargetKind::File, false);
        ASSERT_EQ(::chmod(world.dir.path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(world.sets().c_str(), 01777), 0);
        const auto changed = world.changed();
        FaultyContext ops(switch_context());
        // The other user's loop: create the name wherever it is free.
        ops->before_call(call, [&] {
            const int fd = ::open(world.version().c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW, 0644);
            if (fd < 0) return;
            (void)!::write(fd, "theirs", 6);
            (void)!::fchown(fd, nobody, nogroup);
            ::close(fd);
        });
        const auto adopted = adopt_edits(ops.core(), world.state, changed);
        EXPECT_TRUE(adopted) << at << ": " << adopted.error();
        struct stat st {};
        ASSERT_EQ(::lstat(world.version().c_str(), &st), 0) << at;
        EXPECT_EQ(st.st_uid, ::geteuid()) << at;
        EXPECT_EQ(read_text(world.version()), "edited live") << at;
    }
}

struct RefusedFolder {
    const char* name;
    std::function<void(const CopyBackWorld&)> arrange;
    std::function<std::string(const CopyBackWorld&)> message;
    bool needs_root = false;
};

// A set folder others can swap files in is never copied into: the copy-back stops with a refusal that
// names the folder and why, and nothing changes.
TEST(CopyBack, RefusesASetFolderOthersCouldSwapFilesIn) {
    const auto refusal = [](const fs::path& folder, const std::string& why) {
        return folder.string() + ": Copying back is refused here: " + why + ", and others could swap the files in it.";
    };
    const std::vector<RefusedFolder> cases = {
        {"every user can write to it", [](const CopyBackWorld& w) { fs::permissions(w.sets(), fs::perms::all); },
         [&](const CopyBackWorld& w) { return refusal(w.sets(), "every user can write to it"); }},
        {"it belongs to another user",
         [](const CopyBackWorld& w) { ASSERT_EQ(::chown(w.sets().c_str(), nobody, nogroup), 0); },
         [&](const CopyBackWorld& w) { return refusal(w.sets(), "it belongs to another user"); }, true},
        {"sticky, but the set's file is another user's",
         [](const CopyBackWorld& w) {
             ASSERT_EQ(::chmod(w.sets().c_str(), 01777), 0);
             ASSERT_EQ(::chown(w.version().c_str(), nobody, nogroup), 0);
         },
         [&](const CopyBackWorld& w) { return refusal(w.sets(), "every user can write to it"); }, true},
        {"a link on the way in a folder every user can write",
         [](const CopyBackWorld& w) {
             fs::rename(w.sets(), w.dir / "real sets");
             fs::create_directories(w.dir / "shared");
             fs::permissions(w.dir / "shared", fs::perms::all);
             fs::create_symlink(w.dir / "real sets", w.dir / "shared" / "sets");
             fs::create_symlink(w.dir / "shared" / "sets", w.sets());
         },
         [&](const CopyBackWorld& w) {
             return (w.dir / "shared").string() +
                    ": The link sets in this folder is not followed: every user can write to it, and others could "
                    "swap it.";
         }},
    };
    for (const RefusedFolder& c : cases) {
        if (c.needs_root && ::geteuid() != 0) continue;
        CopyBackWorld world(TargetKind::File, false);
        const auto changed = world.changed();
        c.arrange(world);
        const auto before = snapshot(world.dir.path());
        const State state_before = world.state;
        const auto adopted = adopt_edits(switch_context(), world.state, changed);
        ASSERT_FALSE(adopted) << c.name;
        EXPECT_EQ(adopted.error(), c.message(world)) << c.name;
        EXPECT_EQ(snapshot(world.dir.path()), before) << c.name;
        EXPECT_EQ(world.state, state_before) << c.name;
        EXPECT_FALSE(fs::exists(switch_data_folder() / copy_back_record_file_name)) << c.name;
    }
    skip_unless_root_ran_all("another user's set folder and file");
}

// A helper that cannot be cleared once is named in a note and cleared by the run after; an elevated
// run leaves it alone, as it carries out nothing the user could have written.
TEST(CopyBack, LeftoversAreRetriedUntilClearedAndNeverByAnElevatedRun) {
    CopyBackWorld world(TargetKind::File, true);
    const std::string old = read_text(world.version());
    const fs::path helper = world.sets() / ("work.ini.bv-takeover-new-" + std::to_string(::getpid()));
    {
        // Killed right after the swap: the helper holds the set's file, which is to be kept.
        FaultyContext ops(switch_context());
        ops->before_matching(FileOp::Exchange, helper, [&] { ops->stop_at(2); });
        (void)adopt_edits(ops.core(), world.state, world.changed());
    }
    ASSERT_EQ(read_text(helper), old);
    ASSERT_EQ(read_text(world.version()), "edited live");

    {
        const auto elevated = SwitchSession::open(switch_context(), switch_lock_wait, ElevatedScope{});
        ASSERT_TRUE(elevated) << elevated.error();
        EXPECT_TRUE(fs::exists(helper));
    }
    {
        FaultyContext ops(switch_context());
        ops->fail_matching(FileOp::Rename, helper, EIO);
        const auto next = SwitchSession::open(ops.core());
        ASSERT_TRUE(next) << next.error();
        EXPECT_EQ(next.value().recovered(),
                  std::vector<std::string>{"What an interrupted copy-back left beside " + world.version().string() +
                                           " could not be cleared: The drive reported an input/output error. It is "
                                           "tried again at the next switch."});
    }
    EXPECT_EQ(read_text(helper), old);
    const auto after = SwitchSession::open(switch_context());
    ASSERT_TRUE(after) << after.error();
    EXPECT_EQ(after.value().recovered(),
              std::vector<std::string>{"The set's file " + world.version().string() +
                                       " had been changed since it was applied; it was kept as " +
                                       world.version().string() + ".kept before the edits were copied back."});
    EXPECT_FALSE(fs::exists(helper));
    EXPECT_EQ(read_text(world.version().string() + ".kept"), old);
    EXPECT_FALSE(fs::exists(switch_data_folder() / copy_back_record_file_name));
}

// Two file targets with the set Work live on them, both edited since.
struct TwoTargetWorld {
    TwoTargetWorld() {
        for (std::size_t i = 0; i < 2; ++i) {
            write_text(live[i], "original");
            write_text(version[i], "work");
        }
        const auto done = activate_in_session(programs, state, 1, 5, false);
        EXPECT_TRUE(done) << done.error().message;
        for (std::size_t i = 0; i < 2; ++i) write_text(live[i], "edited " + std::to_string(i));
    }

    std::vector<ChangedFile> changed() const {
        return list_changed_files(switch_context(), programs, state, 1, std::nullopt);
    }
    fs::path helper(std::size_t i) const {
        return version[i].string() + ".bv-takeover-new-" + std::to_string(::getpid());
    }

    TempFolder dir;
    const fs::path sets = dir / "sets";
    const std::vector<fs::path> live = {dir / "game" / "a.ini", dir / "game" / "b.ini"};
    const std::vector<fs::path> version = {sets / "a.ini", sets / "b.ini"};
    const std::vector<Program> programs = {
        Program{1,
                "Game",
                {file_target(2, live[0], TargetKind::File), file_target(3, live[1], TargetKind::File)},
                {config_set(4, "Default", {}), config_set(5, "Work", {{2, version[0]}, {3, version[1]}})}}};
    State state;
};

struct HelperFault {
    const char* name;
    FileOp op;
    int code;
    bool second_too;
};

// Several targets copied back, and the first one's helper cannot be cleared: the copy-backs after it
// must not make the record forget it, so that the next run clears it.
TEST(CopyBack, AHelperThatCannotBeClearedIsClearedByTheNextRunThoughMoreTargetsFollow) {
    const std::vector<HelperFault> faults = {{"EntryInfo EIO", FileOp::EntryInfo, EIO, false},
                                             {"RemoveFile EACCES", FileOp::RemoveFile, EACCES, false},
                                             {"RemoveFile ENOSPC", FileOp::RemoveFile, ENOSPC, false},
                                             {"both RemoveFile EIO", FileOp::RemoveFile, EIO, true}};
    for (const HelperFault& fault : faults) {
        TwoTargetWorld world;
        const auto changed = world.changed();
        ASSERT_EQ(changed.size(), 2U) << fault.name;
        {
            // Each helper's name is looked at once to find it free before the swap, then to clear it.
            FaultyContext ops(switch_context());
            bool armed = false;
            ops->before_matching(FileOp::Exchange, world.helper(0), [&] {
                armed = true;
                ops->fail_matching(fault.op, world.helper(0), fault.code);
                if (fault.second_too) ops->fail_matching(fault.op, world.helper(1), fault.code);
            });
            const auto adopted = adopt_edits(ops.core(), world.state, changed);
            ASSERT_TRUE(armed) << fault.name;
            ASSERT_TRUE(adopted) << fault.name << ": " << adopted.error();
        }
        ASSERT_TRUE(fs::exists(world.helper(0))) << fault.name;
        EXPECT_EQ(fs::exists(world.helper(1)), fault.second_too) << fault.name;

        const auto next = SwitchSession::open(switch_context());
        ASSERT_TRUE(next) << fault.name << ": " << next.error();
        EXPECT_TRUE(next.value().recovered().empty()) << fault.name;
        for (const std::string& name : names_in(world.sets))
            EXPECT_EQ(name.find("bv-takeover"), std::string::npos) << fault.name << ": " << name;
        EXPECT_EQ(read_text(world.version[0]), "edited 0") << fault.name;
        EXPECT_EQ(read_text(world.version[1]), "edited 1") << fault.name;
        EXPECT_FALSE(fs::exists(switch_data_folder() / copy_back_record_file_name)) << fault.name;
    }
}

// A helper the start of a session could not clear either is not forgotten by a copy-back in that
// session: the run after clears it.
TEST(CopyBack, AHelperLeftAtTheSessionsStartIsNotForgottenByItsCopyBack) {
    TwoTargetWorld world;
    {
        FaultyContext ops(switch_context());
        ops->fail_matching(FileOp::RemoveFile, world.helper(0), EIO);
        ASSERT_TRUE(adopt_edits(ops.core(), world.state, world.changed()));
    }
    {
        FaultyContext ops(switch_context());
        ops->fail_matching(FileOp::RemoveFile, world.helper(0), EIO);
        const auto session = SwitchSession::open(ops.core());
        ASSERT_TRUE(session) << session.error();
        EXPECT_EQ(session.value().recovered().size(), 1U);
        write_text(world.live[1], "edited again");
        const auto adopted = adopt_edits(ops.core(), world.state, world.changed());
        ASSERT_TRUE(adopted) << adopted.error();
    }
    ASSERT_TRUE(fs::exists(world.helper(0)));
    const auto next = SwitchSession::open(switch_context());
    ASSERT_TRUE(next) << next.error();
    EXPECT_TRUE(next.value().recovered().empty());
    EXPECT_FALSE(fs::exists(world.helper(0)));
    EXPECT_EQ(read_text(world.version[0]), "edited 0");
    EXPECT_EQ(read_text(world.version[1]), "edited again");
    EXPECT_FALSE(fs::exists(switch_data_folder() / copy_back_record_file_name));
}

}  // namespace
}  // namespace quendrel::testing
