/*
 * Tests switch_items, which moves each target, a file or a folder, from the version named by its
 * old source to the one named by its new source; an empty source stands for the original. The
 * fixture builds one file target with two set versions and reads the helper folder ".quendrel"
 * beside the target, where the original is kept under the suffix "bakbv" and a missing original is
 * remembered by an empty "absent" marker. Many tests run through FaultyContext, which fails or
 * hooks one file operation, and compare snapshots to show that a refused or failed switch changes
 * nothing. Others check the notes, the switched ids, the error texts and the access_denied flag.
 */
#include "switcher/switch_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <functional>

#include "base/ui_language.h"
#include "platform/fake/faulty_context.h"
#include "support/running_threads.h"
#include "support/real_files.h"
#include "support/temp_folder.h"
#include "switcher/fingerprint.h"
#include "switching.h"
#include "switcher/switch_error.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;
using Source = std::optional<fs::path>;

// Every test gets a fresh TempFolder, so helpers left by one test never reach another.
class SwitchFiles : public ::testing::Test {
protected:
    // Both set versions exist before each test, so the check phase passes for work and home unless
    // a test removes them.
    void SetUp() override {
        write_text(work, "work");
        write_text(home, "home");
    }

    fs::path helper(std::string_view suffix) const {
        return dir / "app" / ".quendrel" / ("settings.ini." + std::string(suffix));
    }
    // Sorted so the result can be compared with a literal vector; an empty list means the helper
    // folder is gone, as after going back to a missing original.
    std::vector<std::string> managed_names() const {
        std::vector<std::string> names;
        if (!fs::exists(dir / "app" / ".quendrel")) return names;
        for (const auto& entry : fs::directory_iterator(dir / "app" / ".quendrel"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The id 7 is what the tests expect in outcome.switched; reapply defaults to off, so a switch
    // between equal sources does nothing.
    SwitchItem item(Source old_source, Source new_source, bool reapply = false) const {
        return SwitchItem{live, std::move(old_source), std::move(new_source), 7, TargetKind::File, reapply};
    }
    // A failure is recorded by EXPECT_TRUE and an empty outcome is returned, so the test keeps
    // running and its later checks show what went wrong.
    SwitchOutcome run(Source old_source, Source new_source, bool reapply = false) {
        auto result = switch_items({item(std::move(old_source), std::move(new_source), reapply)});
        EXPECT_TRUE(result) << result.error().message;
        return result ? result.value() : SwitchOutcome{};
    }

    // dir must be declared first: members are initialised in declaration order and live, work and
    // home are built from it.
    TempFolder dir;
    fs::path live = dir / "app" / "settings.ini";
    fs::path work = dir / "sets" / "work.ini";
    fs::path home = dir / "sets" / "home.ini";
};

TEST_F(SwitchFiles, FirstSwitchAwayFromTheOriginalKeepsItAsTheBackup) {
    write_text(live, "original");
    // An empty old source means the original is live now; it moves to the backup and no note is
    // written because it existed.
    const auto outcome = run(std::nullopt, work);
    EXPECT_EQ(read_text(live), "work");
    EXPECT_EQ(read_text(helper("bakbv")), "original");
    EXPECT_EQ(managed_names(), std::vector<std::string>{"settings.ini.bakbv"});
    EXPECT_EQ(outcome.switched, std::vector<Id>{7});
    EXPECT_TRUE(outcome.notes.empty());
}

TEST_F(SwitchFiles, AMissingOriginalIsMissingAgainAfterGoingBack) {
    // With no original present, the switch writes a zero-byte absent marker and notes that the
    // live file was created.
    const auto to_set = run(std::nullopt, work);
    EXPECT_EQ(read_text(live), "work");
    EXPECT_TRUE(fs::is_regular_file(helper("absent")));
    EXPECT_EQ(fs::file_size(helper("absent")), 0u);
    EXPECT_EQ(to_set.notes, std::vector<std::string>{live.string() + " was missing and was created."});

    // Going back to the original removes the live file again and, with no helper left, the helper
    // folder too.
    const auto back = run(work, std::nullopt);
    EXPECT_FALSE(fs::exists(live));
    EXPECT_FALSE(fs::exists(dir / "app" / ".quendrel"));
    EXPECT_TRUE(back.notes.empty());
    EXPECT_EQ(back.switched, std::vector<Id>{7});
}

TEST_F(SwitchFiles, ALiveFileDeletedWhileASetWasActiveIsCreatedAgain) {
    struct Case {
        Source wanted;
        std::string content;
    };
    // Covers both kinds of wanted version, another set and the original. Each round starts by
    // removing app, so the backup from the previous round cannot carry over.
    for (const Case& c : {Case{home, "home"}, Case{std::nullopt, "original"}}) {
        fs::remove_all(dir / "app");
        write_text(live, "original");
        run(std::nullopt, work);
        fs::remove(live);
        const auto outcome = run(work, c.wanted);
        EXPECT_EQ(read_text(live), c.content);
        EXPECT_EQ(outcome.notes, std::vector<std::string>{live.string() + " was missing and was created."});
        EXPECT_EQ(read_text(helper("bakbv")), "original");
    }
}

TEST_F(SwitchFiles, SetToSetAndBackToDefaultKeepTheOneBackup) {
    write_text(live, "original");
    run(std::nullopt, work);
    // A set-to-set switch keeps the existing backup; it must not overwrite it with the live set
    // version.
    run(work, home);
    EXPECT_EQ(read_text(live), "home");
    EXPECT_EQ(managed_names(), std::vector<std::string>{"settings.ini.bakbv"});

    run(home, std::nullopt);
    EXPECT_EQ(read_text(live), "original");
    EXPECT_EQ(read_text(helper("bakbv")), "original");
    EXPECT_EQ(managed_names(), std::vector<std::string>{"settings.ini.bakbv"});
}

// What a switch supersedes is cleared in every folder, however the targets of the folders alternate
// and however many there are in one.
TEST_F(SwitchFiles, EveryFoldersSupersededHelpersAreCleared) {
    // Order is a/t0, b/t0, a/t1, b/t1, a/t2, b/t2, then a/t3 through a/t1029: the folders
    // alternate at first, then one folder holds a long run, 1033 targets in all.
    std::vector<fs::path> targets;
    for (int i = 0; i < 1030; ++i) {
        targets.push_back(dir / "a" / ("t" + std::to_string(i)));
        if (i < 3) targets.push_back(dir / "b" / ("t" + std::to_string(i)));
    }
    const auto items = [&](Source old_set, Source new_set) {
        std::vector<SwitchItem> listed;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            // Version files are named by the index into targets, not by the name in the folder, so
            // A and B each hold 0 to 1032; each id is that index plus 1.
            const auto version = [&](const Source& set) { return set ? Source(*set / std::to_string(i)) : Source(); };
            listed.push_back({targets[i], version(old_set), version(new_set), Id(i + 1), TargetKind::File, false});
        }
        return listed;
    };
    for (std::size_t i = 0; i < targets.size(); ++i) {
        write_text(targets[i], "original");
        write_text(dir / "A" / std::to_string(i), "A");
        write_text(dir / "B" / std::to_string(i), "B");
    }
    ASSERT_TRUE(switch_items(items(std::nullopt, dir / "A")));
    ASSERT_TRUE(switch_items(items(dir / "A", dir / "B")));

    // After original to A and A to B, only the backups of the originals may remain: 1030 in a and
    // 3 in b.
    for (const auto& [folder, count] : {std::pair{"a", 1030}, std::pair{"b", 3}}) {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir / folder / ".quendrel"))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left.size(), static_cast<std::size_t>(count)) << folder;
        EXPECT_TRUE(std::ranges::all_of(left, [](const std::string& name) { return name.ends_with(".bakbv"); }))
            << folder;
    }
    EXPECT_EQ(read_text(targets.back()), "B");
}

TEST_F(SwitchFiles, ReapplyCopiesTheActiveVersionAgainAndOnlyWhenAsked) {
    write_text(live, "original");
    write_text(dir / "kept.ini", "kept");
    run(std::nullopt, work);
    write_text(live, "edited");

    // Equal old and new sources without reapply count as nothing to do, so the user's edit stays.
    const auto same = switch_items({item(work, work)});
    ASSERT_TRUE(same);
    EXPECT_TRUE(same.value().switched.empty());
    EXPECT_EQ(read_text(live), "edited");

    // Both sources empty but reapply set: the original is wanted and is live, so nothing is copied
    // and no helper folder appears beside kept.ini.
    const SwitchItem kept_original{dir / "kept.ini", std::nullopt, std::nullopt, 8, TargetKind::File, true};
    const auto again = switch_items({item(work, work, true), kept_original});
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value().switched, std::vector<Id>{7});
    EXPECT_EQ(read_text(live), "work");
    EXPECT_EQ(read_text(helper("bakbv")), "original");
    EXPECT_EQ(read_text(dir / "kept.ini"), "kept");
    EXPECT_FALSE(fs::exists(dir / ".quendrel"));
}

TEST_F(SwitchFiles, AFolderTargetIsSwitchedAndComesBackWhole) {
    // A nested file, a relative symlink and a FIFO check that the folder comes back whole, not
    // only its regular files.
    const fs::path profile = dir / "app" / "profile";
    write_text(profile / "prefs" / "deep" / "a.json", "original a");
    write_text(profile / "top.txt", "original top");
    fs::create_symlink("prefs/deep/a.json", profile / "link");
    ::mkfifo((profile / "prefs" / "pipe").c_str(), 0600);
    const fs::path version = dir / "sets" / "profile-work";
    write_text(version / "nested" / "more" / "b.json", "work b");
    // A dangling symlink in the version must be copied as a link, not followed.
    fs::create_symlink("/nowhere", version / "nested" / "dangling");
    const auto original = snapshot(profile);
    const auto wanted = snapshot(version);

    auto to_set = switch_items({{profile, std::nullopt, version, 3, TargetKind::Folder, false}});
    ASSERT_TRUE(to_set) << to_set.error().message;
    EXPECT_EQ(snapshot(profile), wanted);
    // The whole original folder becomes the backup, with the same snapshot it had.
    EXPECT_EQ(snapshot(dir / "app" / ".quendrel" / "profile.bakbv"), original);

    auto back = switch_items({{profile, version, std::nullopt, 3, TargetKind::Folder, false}});
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(snapshot(profile), original);
    // The version is copied, not moved: it must stay as it was for later switches.
    EXPECT_EQ(snapshot(version), wanted);
}

// A version large enough that its fingerprint is hashed beside the copy: the fingerprint recorded is
// that of what became live, and a copy failing once the hashing has moved to its helper puts
// everything back and leaves no thread behind.
TEST_F(SwitchFiles, ALargeFolderVersionRecordsTheFingerprintOfWhatBecameLive) {
    const fs::path profile = dir / "app" / "profile";
    write_text(profile / "original.txt", "original");
    const fs::path version = dir / "sets" / "profile-work";
    // 3 << 20 is 3,145,728 bytes; a byte every 4099 positions is changed so the content is not
    // uniform.
    std::string big(3 << 20, 'b');
    for (std::size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>(i);
    write_text(version / "a" / "big.bin", big);
    fs::create_directories(version / "a" / "empty");
    fs::create_symlink("a/big.bin", version / "link");
    write_text(version / "z.txt", "z");
    const SwitchItem to_version{profile, std::nullopt, version, 3, TargetKind::Folder, false};
    // The thread count taken before the failing switch is the baseline it has to drop back to.
    const std::size_t threads = running_threads();
    {
        const auto before = snapshot(dir.path());
        FaultyContext ops(switch_context());
        // The copy fails at z.txt, after the large file, and the switch must put everything back.
        ops->fail_matching(FileOp::CopyFile, version / "z.txt", EIO);
        ASSERT_FALSE(switch_items({to_version}, ops.core()));
        EXPECT_EQ(snapshot(dir.path()), before);
        EXPECT_TRUE(threads_drop_to(threads));
    }
    State state;
    const auto done = switch_items({to_version}, state);
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(snapshot(profile), snapshot(version));
    // The fingerprint recorded under id 3 must equal that of the live folder and of the version,
    // which are the same after the copy.
    EXPECT_EQ(state.applied.at(3), content_hash(real_files(), profile));
    EXPECT_EQ(state.applied.at(3), content_hash(real_files(), version));
}

TEST_F(SwitchFiles, RefusesInTheCheckPhaseWithNothingChanged) {
    write_text(live, "original");
    write_text(dir / "other.ini", "other original");
    fs::create_directories(dir / "sets" / "folder");
    // Making a device node may be refused to this process; cases that need one are skipped, and
    // the test is marked skipped at the end.
    const bool devices = ::mknod((dir / "sets" / "folder" / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    // A valid first item shows that the refusal comes before any change.
    const SwitchItem first{dir / "other.ini", std::nullopt, home, 1, TargetKind::File, false};
    struct Case {
        SwitchItem item;
        std::string message;
        bool needs_devices = false;
    };
    const std::string not_absolute = ": Only absolute paths below the root folder can be switched.";
    // Each case is refused with a fixed message: a missing set file or backup, a source of the
    // wrong kind, a relative path, the root, paths that climb above the root with "..", or device
    // files.
    const Case cases[] = {
        {item(std::nullopt, dir / "sets" / "none.ini"),
         "The config set file is missing: " + (dir / "sets" / "none.ini").string()},
        {item(work, std::nullopt), "The backup of the original is missing: " + helper("bakbv").string()},
        {item(std::nullopt, dir / "sets" / "folder"), (dir / "sets" / "folder").string() + " is not an existing file."},
        {SwitchItem{dir / "app" / "profile", std::nullopt, work, 7, TargetKind::Folder, false},
         work.string() + " is not an existing folder."},
        {SwitchItem{"app/settings.ini", std::nullopt, work, 7, TargetKind::File, false},
         "app/settings.ini" + not_absolute},
        {SwitchItem{"/", std::nullopt, work, 7, TargetKind::Folder, false}, "/" + not_absolute},
        {SwitchItem{"/app/./..", std::nullopt, work, 7, TargetKind::Folder, false}, "/app/./.." + not_absolute},
        {item(std::nullopt, fs::path("/sets//../../..")), "/sets//../../.." + not_absolute},
        {item(std::nullopt, fs::path("sets/work.ini")), "sets/work.ini" + not_absolute},
        {item(std::nullopt, fs::path("/dev/null")), "/dev/null: Device files cannot be copied."},
        {SwitchItem{dir / "app" / "profile", std::nullopt, dir / "sets" / "folder", 7, TargetKind::Folder, false},
         (dir / "sets" / "folder" / "null").string() + ": Device files cannot be copied.", true},
    };
    // One snapshot serves every case, because a refused switch must change nothing, including the
    // valid first item.
    const auto before = snapshot(dir.path());
    for (const Case& c : cases) {
        if (c.needs_devices && !devices) continue;
        const auto result = switch_items({first, c.item});
        ASSERT_FALSE(result) << c.message;
        EXPECT_EQ(result.error().message, c.message);
        EXPECT_FALSE(result.error().access_denied);
        EXPECT_EQ(snapshot(dir.path()), before) << c.message;
    }
    // Skipping after the loop lets every other case run first.
    if (!devices)
        GTEST_SKIP() << "left out: a folder holding a device file, which this process may not make; the rest ran";
}

// Another switch made the folder for backups beside the target after this one looked and before it
// made it, and ended: a switch of another data folder, as a run for another user is in a folder they
// both switch in. This one stops with nothing changed and says what happened, not that a switch runs;
// started again, it goes through.
TEST_F(SwitchFiles, AFolderForBackupsMadeMeanwhileByASwitchThatEndedIsSaidSo) {
    write_text(live, "original");
    const fs::path other_live = dir / "app" / "other.ini";
    write_text(other_live, "other original");
    const TempFolder other_data;
    // Same files, separate data folder: the other switch does not share this one's data folder,
    // only the app folder.
    const CoreContext other{system_clock(), switch_context().files, testing::unrequested_termination(),
                            other_data.path()};
    const fs::path managed = dir / "app" / ".quendrel";
    FaultyContext ops(switch_context());
    // The hook runs just before this switch makes the helper folder, so the other switch has made
    // it by then and has ended.
    ops->before_matching(FileOp::MakeFolder, managed, [&] {
        EXPECT_TRUE(switch_items({SwitchItem{other_live, std::nullopt, home, 9, TargetKind::File, false}}, other));
    });
    const auto result = switch_items({item(std::nullopt, work)}, ops.core());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "Another switch created " + managed.string() +
                                          " while this one was being prepared; nothing was changed. Please start "
                                          "the switch again.");
    EXPECT_EQ(read_text(live), "original");
    // Started again, the same switch finds the folder and goes through.
    EXPECT_TRUE(switch_items({item(std::nullopt, work)}));
    EXPECT_EQ(read_text(live), "work");
}

TEST_F(SwitchFiles, CheckPhaseTextsFollowTheLanguage) {
    fs::create_directories(dir / "sets" / "folder");
    switch_context().text_language->choose(UiLanguage::German);
    const auto missing = switch_items({item(std::nullopt, dir / "sets" / "none.ini")});
    const auto folder = switch_items({item(std::nullopt, dir / "sets" / "folder")});
    // English is chosen again before any ASSERT, which would leave the test early and keep German
    // for the tests that follow.
    switch_context().text_language->choose(UiLanguage::English);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "Die Datei des Configsets fehlt: " + (dir / "sets" / "none.ini").string());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().message, (dir / "sets" / "folder").string() + " ist keine vorhandene Datei.");
}

TEST_F(SwitchFiles, AFailedStepNamesThePathAndReasonAndPutsEarlierTargetsBack) {
    write_text(live, "original");
    const fs::path second = dir / "app" / "second.ini";
    write_text(second, "second original");
    struct Case {
        int code;
        std::string reason;
        bool access_denied;
    };
    // EBUSY gives a plain reason; EACCES and EPERM both give the access text and set
    // access_denied.
    for (const Case& c : {Case{EBUSY, "The file is currently in use by another program.", false},
                          Case{EACCES, "Access denied (administrator privileges required?).", true},
                          Case{EPERM, "Access denied (administrator privileges required?).", true}}) {
        const auto before = snapshot(dir.path());
        FaultyContext ops(switch_context());
        // Putting the version in place: the swap with the live file.
        ops->fail_matching(FileOp::Exchange, dir / "app" / ".quendrel" / "second.ini.new", c.code);
        // The first item has already been put in place when the second fails, so the snapshot
        // check proves it is put back.
        const auto result = switch_items(
            {item(std::nullopt, work), SwitchItem{second, std::nullopt, home, 8, TargetKind::File, false}}, ops.core());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, second.string() + ": " + c.reason);
        EXPECT_EQ(result.error().access_denied, c.access_denied);
        // Each case must leave the tree as it found it; the next case builds its own snapshot on
        // that state.
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

// Every run reads a set's own files with the user's rights, an elevated run too: one the user cannot
// read is no case for administrator rights.
TEST_F(SwitchFiles, ASetsFileThatCannotBeReadOffersNoRetryWithAdministratorRights) {
    write_text(live, "original");
    const fs::path folder_live = dir / "app" / "profile";
    const fs::path folder_set = dir / "sets" / "profile";
    write_text(folder_set / "inner" / "a.txt", "a");
    struct Case {
        const char* what;
        FileOp op;
        fs::path failing;
        SwitchItem item;  // the error names its set's file
    };
    const Case cases[] = {
        {"a file", FileOp::EntryInfo, work, item(std::nullopt, work)},
        {"a folder's entry", FileOp::ListFolder, folder_set / "inner",
         SwitchItem{folder_live, std::nullopt, folder_set, 7, TargetKind::Folder, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = snapshot(dir.path());
        FaultyContext ops(switch_context());
        // Reading the set's own file or folder entry fails with EACCES, yet access_denied must
        // stay false.
        ops->fail_matching(c.op, c.failing, EACCES);
        const auto result = switch_items({c.item}, ops.core());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message,
                  c.item.new_source->text() + ": Access denied (administrator privileges required?).");
        EXPECT_FALSE(result.error().access_denied);
        EXPECT_EQ(snapshot(dir.path()), before);
    }
}

TEST_F(SwitchFiles, ARollbackKeepsAnAbsentMarkerItDidNotWrite) {
    // The original did not exist and a set was applied; then the record of it was lost and the user
    // deleted the live file. The marker must survive a failed switch.
    run(std::nullopt, work);
    // The live file is gone while the absent marker from the first switch stays in the helper
    // folder.
    fs::remove(live);
    const auto before = snapshot(dir.path());
    FaultyContext ops(switch_context());
    // Putting the staged copy in place fails, so the rollback runs with the marker present before
    // the switch began.
    ops->fail_matching(FileOp::Rename, helper("new"), EIO);
    const auto result = switch_items({item(std::nullopt, home)}, ops.core());
    ASSERT_FALSE(result);
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(SwitchSelection, SourcesThatDifferOnlyInSeparatorsOrDotsAreTheSame) {
    TempFolder dir;
    write_text(dir / "live.ini", "live");
    // Doubled separators, "." and a trailing separator spell the same path as the old source, so
    // nothing is switched.
    for (const char* spelling : {"/sets//a.ini", "/sets/./a.ini", "/sets/a.ini/"}) {
        const auto result = switch_items({{dir / "live.ini", fs::path("/sets/a.ini"), fs::path(spelling), 1,
                                           TargetKind::File, false}});
        ASSERT_TRUE(result) << spelling;
        EXPECT_TRUE(result.value().switched.empty()) << spelling;
    }
    const auto different_case = switch_items(
        {{dir / "live.ini", fs::path("/sets/a.ini"), fs::path("/Sets/a.ini"), 1, TargetKind::File, false}});
    ASSERT_FALSE(different_case);  // taken part: the check finds /Sets/a.ini missing
}

}  // namespace
}  // namespace quendrel::testing
