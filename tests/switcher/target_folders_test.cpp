// The held folders of a switch found by the text of a path: the folder it lies in and its name there.

#include "switcher/target_folders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <future>

#include "platform/file_lock.h"
#include "platform/ownership.h"
#include "support/real_files.h"
#include "support/temp_folder.h"
#include "switcher/trusted_walk.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

// What is at the path itself, looked up by the path as a whole.
Identity identity_at(const std::string& p) {
    const auto info = real_files().entry_info(p);
    EXPECT_TRUE(info && info.value().type != EntryType::Missing) << p;
    return info ? identity(info.value()) : Identity{};
}

class HeldFolders : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "held" / "sub");
        fs::create_directories(dir / "other");
        for (const char* name : {"archive.tar.gz", "...", "a b.conf", "\xff\xfe.conf", "twice.conf"})
            std::ofstream(dir / "held" / name) << name;
        std::ofstream(dir / "other" / "x") << "x";
        for (const fs::path& folder : {dir / "held", dir / "gone" / "deeper", fs::path("/")})
            ASSERT_TRUE(folders.reach(folder)) << folder;
    }

    TempFolder dir;
    TargetFolders folders{real_files(), acting_user_id(), UiLanguage::English};
};

// Each path is found as the entry it names: a wrong split finds another entry or none.
TEST_F(HeldFolders, LocateFindsTheEntryThePathNames) {
    const std::string held = (dir / "held").native();
    const std::string top = std::next(dir.path().begin())->native();  // the temporary folder's first name
    struct Case {
        std::string path;
        std::string name;
    };
    const Case cases[] = {
        {held + "/archive.tar.gz", "archive.tar.gz"},
        {held + "/...", "..."},
        {held + "/a b.conf", "a b.conf"},
        {held + "/\xff\xfe.conf", "\xff\xfe.conf"},
        {held + "//twice.conf", "twice.conf"},
        {held + "/sub/", "sub"},
        {"/" + top, top},  // a child of the root
    };
    for (const Case& c : cases) {
        const auto found = folders.locate(c.path);
        ASSERT_TRUE(found) << c.path << ": " << found.error().code;
        EXPECT_EQ(found.value().name, c.name) << c.path;
        const auto info = folders.ops().entry_info(*found.value().folder, found.value().name);
        ASSERT_TRUE(info) << c.path;
        EXPECT_EQ(identity(info.value()), identity_at(c.path)) << c.path;
        const auto same = folders.entry_info(c.path);
        ASSERT_TRUE(same) << c.path;
        EXPECT_EQ(identity(same.value()), identity_at(c.path)) << c.path;
    }
}

TEST_F(HeldFolders, PathsNamingNoHeldFolderAreRefused) {
    struct Case {
        std::string path;
        int error;
    };
    const Case cases[] = {
        {"held/archive.tar.gz", EINVAL},  // relative
        {(dir / "held" / "..").native(), EINVAL},
        {(dir / "held" / ".").native(), EINVAL},
        {"/", EINVAL},
        {"", EINVAL},
        {(dir / "other" / "x").native(), EXDEV},  // a folder that was never reached
        {(dir / "gone" / "x").native(), ENOENT},
        {(dir / "gone" / "deeper" / "x").native(), ENOENT},
    };
    for (const Case& c : cases) {
        const auto found = folders.locate(c.path);
        ASSERT_FALSE(found) << c.path;
        EXPECT_EQ(found.error().code, c.error) << c.path;
        // What lies in a missing folder is missing; any other refusal stays one.
        const auto info = folders.entry_info(c.path);
        if (c.error == ENOENT) {
            ASSERT_TRUE(info) << c.path;
            EXPECT_EQ(info.value().type, EntryType::Missing) << c.path;
        } else {
            ASSERT_FALSE(info) << c.path;
            EXPECT_EQ(info.error().code, c.error) << c.path;
        }
    }
}

TEST_F(HeldFolders, MissingFoldersAreListedDownFromTheFirstThatIsMissing) {
    const std::vector<fs::path> expected{dir / "gone", dir / "gone" / "deeper"};
    EXPECT_EQ(folders.missing_down_to((dir / "gone" / "deeper").native()), expected);
    EXPECT_EQ(folders.existing_above(dir / "gone" / "deeper"), folders.held(dir.path().native()));
    EXPECT_TRUE(folders.missing_down_to(dir / "held").empty());
}

TEST_F(HeldFolders, RenameMovesBetweenHeldFoldersWhateverTheCallerHoldsThePathIn) {
    const std::string from = (dir / "held" / "a b.conf").native();
    const fs::path to = dir / "held" / "sub" / "moved";
    ASSERT_TRUE(folders.reach(dir / "held" / "sub"));
    const Identity moved = identity_at(from);
    ASSERT_TRUE(folders.rename(from, to));
    EXPECT_EQ(identity_at(to.native()), moved);
    EXPECT_FALSE(fs::exists(from));
    const auto refused = folders.rename(to, dir / "other" / "y");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EXDEV);
    EXPECT_TRUE(fs::exists(to));
}

// Locks between switches of other data folders (another user's, an elevated run's) that work in the same
// folders: what they share is the lock file in the managed folder, which only the user and root can
// open; the target folder itself, which anyone may open, holds no one back.
class FolderLocks : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(app); }

    TargetFolders reached() const {
        TargetFolders folders(real_files(), acting_user_id(), UiLanguage::English);
        EXPECT_TRUE(folders.reach(app.native()));
        return folders;
    }

    TempFolder dir;
    fs::path app = dir / "app";
    fs::path managed = app / ".quendrel";
};

TEST_F(FolderLocks, ALockOnTheTargetFolderItselfHoldsNoSwitchBack) {
    fs::create_directories(managed);
    const int anyone = ::open(app.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(anyone, 0);
    ASSERT_EQ(::flock(anyone, LOCK_EX | LOCK_NB), 0);
    TargetFolders folders = reached();
    const auto locked = folders.lock(std::chrono::milliseconds(0));
    EXPECT_TRUE(locked) << locked.error().message;
    ::close(anyone);
}

TEST_F(FolderLocks, TheLockFileInTheManagedFolderIsWhatSwitchesShare) {
    fs::create_directories(managed);
    {
        auto other = lock_file(managed / "switch.lock", std::chrono::milliseconds(0), CreatedEntryOwner::Process);
        ASSERT_TRUE(other && other.value());
        TargetFolders folders = reached();
        const auto busy = folders.lock(std::chrono::milliseconds(0));
        ASSERT_FALSE(busy);
        EXPECT_EQ(busy.error().message, "Another switch is still running.");
    }
    TargetFolders folders = reached();
    ASSERT_TRUE(folders.lock(std::chrono::milliseconds(0)));
    struct stat lock {};
    ASSERT_EQ(::lstat((managed / "switch.lock").c_str(), &lock), 0);
    EXPECT_EQ(lock.st_mode & 07777, 0600u);
    // Let go, the lock file goes: the managed folder holds it only while a switch works there.
    write_text(managed / "a.ini.bakbv", "original");
    folders.unlock();
    EXPECT_EQ(snapshot(managed), (TreeSnapshot{{"a.ini.bakbv", describe_entry(managed / "a.ini.bakbv")}}));
}

// A lock file that nobody holds (its switch was killed before it let go, or could not lock the managed
// folder it had just made) goes with the next switch that locks the folder, and so does the managed
// folder when nothing else is in it.
TEST_F(FolderLocks, ALockFileLeftBehindGoesWithTheNextSwitchThatLetsGo) {
    for (const bool beside_a_backup : {false, true}) {
        fs::create_directories(managed);
        write_text(managed / "switch.lock", "");
        if (beside_a_backup) write_text(managed / "a.ini.bakbv", "original");
        TargetFolders folders = reached();
        ASSERT_TRUE(folders.lock(std::chrono::milliseconds(0)));
        folders.unlock();
        EXPECT_FALSE(fs::exists(managed / "switch.lock")) << beside_a_backup;
        EXPECT_EQ(fs::exists(managed / "a.ini.bakbv"), beside_a_backup);
        EXPECT_EQ(fs::exists(managed), beside_a_backup);
        fs::remove_all(managed);
    }
}

// A target folder without a managed folder has nothing to lock yet: the switch that makes it locks it
// at once, and another that meant to make it too stops there, saying what happened.
TEST_F(FolderLocks, TheSwitchThatMakesTheManagedFolderHoldsIt) {
    TargetFolders first = reached();
    TargetFolders second = reached();
    ASSERT_TRUE(first.lock(std::chrono::milliseconds(0)));
    ASSERT_TRUE(second.lock(std::chrono::milliseconds(0)));
    ASSERT_TRUE(first.create(managed));
    const auto made_meanwhile = second.create(managed);
    ASSERT_FALSE(made_meanwhile);
    EXPECT_EQ(made_meanwhile.error().message,
              "Another switch created " + managed.string() +
                  " while this one was being prepared; nothing was changed. Please start the switch again.");
    TargetFolders third = reached();
    EXPECT_FALSE(third.lock(std::chrono::milliseconds(0)));
}

// An empty managed folder goes although its lock file is in it; whoever waited for that lock looks again
// and finds nothing to lock.
TEST_F(FolderLocks, AnEmptyManagedFolderGoesWithItsLockFile) {
    TargetFolders first = reached();
    ASSERT_TRUE(first.lock(std::chrono::milliseconds(0)));
    ASSERT_TRUE(first.create(managed));
    auto waiting = std::async(std::launch::async, [&] {
        TargetFolders folders = reached();
        return folders.lock(std::chrono::seconds(60)).ok();
    });
    ASSERT_TRUE(first.remove_empty_folder(managed));
    EXPECT_FALSE(fs::exists(managed));
    first.unlock();
    EXPECT_TRUE(waiting.get());
    EXPECT_FALSE(fs::exists(managed));
}

}  // namespace
}  // namespace quendrel::testing
