// Locks that only their user can take: a lock file is made for its owner alone, one found is locked
// but never given away or opened when it is anything but a file, and whoever waited for a lock file
// that its holder removed locks the file the name leads to now.

#include "platform/file_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "support/local_users.h"
#include "support/temp_folder.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct stat stat_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st;
}

// Whether this process holds a descriptor open on the file, besides `except`.
bool holds_open(const fs::path& file, int except) {
    const struct stat wanted = stat_of(file);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        struct stat st {};
        const int fd = std::stoi(entry.path().filename().native());
        if (fd != except && ::fstat(fd, &st) == 0 && st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino)
            return true;
    }
    return false;
}

int descriptor_on(const fs::path& file) {
    const struct stat wanted = stat_of(file);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        struct stat st {};
        const int fd = std::stoi(entry.path().filename().native());
        if (::fstat(fd, &st) == 0 && st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino) return fd;
    }
    return -1;
}

TEST(FileLock, ALockFileIsMadeForItsOwnerAlone) {
    TempFolder dir;
    const auto locked = lock_file(dir / "switch.lock", 0ms, CreatedEntryOwner::Process);
    ASSERT_TRUE(locked && locked.value());
    EXPECT_EQ(stat_of(dir / "switch.lock").st_mode & 07777, 0600u);
}

// A run as root for a user takes its lock in the user's folder. What it makes there is the user's; what
// it finds there, even a link to a file of root's that the user put at the name, keeps its owner and
// mode; and nothing but a file is ever opened.
TEST(FileLock, ARunAsRootMakesTheLockFileTheUsersAndGivesAwayNothingItFinds) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives files away";
    TempFolder dir;
    const fs::path users = dir / "user";
    fs::create_directories(users);
    ASSERT_EQ(::chown(users.c_str(), nobody, nogroup), 0);
    {
        const auto made = lock_file(users / "made.lock", 0ms, CreatedEntryOwner::FolderOwner);
        ASSERT_TRUE(made && made.value());
        EXPECT_EQ(stat_of(users / "made.lock").st_uid, nobody);
        EXPECT_EQ(stat_of(users / "made.lock").st_mode & 07777, 0600u);
    }
    write_text(dir / "roots", "root's own");
    ASSERT_EQ(::chmod((dir / "roots").c_str(), 0600), 0);
    fs::create_hard_link(dir / "roots", users / "switch.lock");
    ASSERT_EQ(::mkfifo((users / "fifo.lock").c_str(), 0600), 0);
    fs::create_symlink(dir / "roots", users / "link.lock");

    const auto found = lock_file(users / "switch.lock", 0ms, CreatedEntryOwner::FolderOwner);
    ASSERT_TRUE(found) << found.error().code;
    const struct stat roots = stat_of(dir / "roots");
    EXPECT_EQ(roots.st_uid, 0u);
    EXPECT_EQ(roots.st_gid, 0u);
    EXPECT_EQ(roots.st_mode & 07777, 0600u);
    for (const char* name : {"fifo.lock", "link.lock"}) {
        const auto refused = lock_file(users / name, 0ms, CreatedEntryOwner::FolderOwner);
        EXPECT_FALSE(refused) << name;
        EXPECT_EQ(stat_of(users / name).st_uid, 0u) << name;
    }
    EXPECT_EQ(read_text(dir / "roots"), "root's own");
}

// The holder removes the lock file while another waits for it: the waiter, once it has the lock, holds
// the file the name leads to, so that a third finds it taken and no two hold the lock at once.
TEST(FileLock, WhoWaitedForARemovedLockFileLocksTheOneTheNameLeadsTo) {
    TempFolder dir;
    const fs::path file = dir / "switch.lock";
    auto first = lock_file(file, 0ms, CreatedEntryOwner::Process);
    ASSERT_TRUE(first && first.value());
    const int first_descriptor = descriptor_on(file);
    auto waiting = std::async(std::launch::async, [&] { return lock_file(file, 60s, CreatedEntryOwner::Process); });
    // The waiter has the file open before it goes.
    while (!holds_open(file, first_descriptor) && waiting.wait_for(0s) != std::future_status::ready)
        std::this_thread::yield();
    fs::remove(file);
    first.value()->release();
    auto second = waiting.get();
    ASSERT_TRUE(second && second.value());
    ASSERT_TRUE(fs::exists(file));
    const auto third = lock_file(file, 0ms, CreatedEntryOwner::Process);
    ASSERT_TRUE(third);
    EXPECT_FALSE(third.value());
}

}  // namespace
}  // namespace quendrel::testing
