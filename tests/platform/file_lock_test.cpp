// Locks that only their user can take: a lock file is made for its owner alone, one found is locked
// but never given away or opened when it is anything but a file, and whoever waited for a lock file
// that its holder removed locks the file the name leads to now.

#include "platform/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/private_places.h"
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
// it finds there, even a second name of a file of root's that the user put at the name, keeps its owner
// and mode (a file that is not the user's is replaced, not locked); and nothing but a file is ever opened.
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
    EXPECT_EQ(roots.st_nlink, 1u);
    EXPECT_EQ(stat_of(users / "switch.lock").st_uid, nobody);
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

// Starts `act` in a child process of the unprivileged user.
template <class Act>
pid_t start_as_nobody(const Act& act) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setresgid(nogroup, nogroup, nogroup) != 0 || ::setresuid(nobody, nobody, nobody) != 0) ::_exit(255);
        ::_exit(act());
    }
    return child;
}

// The child's answer (0 to 255) once it has ended.
int answer_of(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

template <class Act>
int as_nobody(const Act& act) {
    return answer_of(start_as_nobody(act));
}

// A run as root for a user makes the lock file where only it acts, gives it to the user and only then
// moves it to its name: no one, the user least, ever finds it there as root's.
TEST(FileLock, ALockFileMadeForTheUserHasItsNameOnlyOnceItIsTheUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives files away";
    TempFolder dir;
    const fs::path users = dir / "user";
    fs::create_directories(users);
    ASSERT_EQ(::chown(users.c_str(), nobody, nogroup), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, users.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    {
        const auto made = lock_file(users / "switch.lock", 0ms, CreatedEntryOwner::FolderOwner);
        ASSERT_TRUE(made && made.value());
    }
    alignas(inotify_event) char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    ::close(watch);
    ASSERT_GT(got, 0);
    bool moved_to_its_name = false;
    for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        const std::string name = event->len > 0 ? event->name : "";
        EXPECT_FALSE(name == "switch.lock" && (event->mask & IN_CREATE) != 0) << "made at its name";
        moved_to_its_name = moved_to_its_name || (name == "switch.lock" && (event->mask & IN_MOVED_TO) != 0);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    EXPECT_TRUE(moved_to_its_name);
    EXPECT_EQ(stat_of(users / "switch.lock").st_uid, nobody);
    for (const auto& entry : fs::directory_iterator(users)) EXPECT_EQ(entry.path().filename(), "switch.lock");
}

// A run as root cut short before it gave the user the lock file it made left it root's, 0600, in the
// user's own folder, which the user cannot open.
class LeftoverLock : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "a file of root's is put in another user's folder as root";
        fs::create_directories(users);
        ASSERT_EQ(::chown(users.c_str(), nobody, nogroup), 0);
        ASSERT_EQ(::chmod(users.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        write_text(users / "switch.lock", "");
        ASSERT_EQ(::chmod((users / "switch.lock").c_str(), 0600), 0);
    }

    TempFolder dir;
    fs::path users = dir / "user";
};

// The user's own run replaces it instead of failing every time.
TEST_F(LeftoverLock, IsReplacedByTheUsersOwnRun) {
    const int answer = as_nobody([&] {
        const auto locked = lock_file(users / "switch.lock", 0ms, CreatedEntryOwner::Process);
        return locked && locked.value() ? 0 : locked ? 1 : 100 + locked.error().code % 100;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(stat_of(users / "switch.lock").st_uid, nobody);
    EXPECT_EQ(stat_of(users / "switch.lock").st_mode & 07777, 0600u);
    for (const auto& entry : fs::directory_iterator(users)) EXPECT_EQ(entry.path().filename(), "switch.lock");
}

// Several runs of the user meet it at once: whichever replaces it, no two of them ever hold the lock
// together.
TEST_F(LeftoverLock, RunsThatMeetItAtOnceStillTakeTheLockInTurn) {
    const auto take_in_turn = [&] {
        const auto locked = lock_file(users / "switch.lock", 60s, CreatedEntryOwner::Process);
        if (!locked || !locked.value()) return 1;
        // Made only by whoever holds the lock: one there already is another holder's.
        const int inside = ::open((users / "inside").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (inside < 0) return 2;
        ::close(inside);
        std::this_thread::sleep_for(2ms);
        ::unlink((users / "inside").c_str());
        return 0;
    };
    std::vector<pid_t> runs;
    for (int run = 0; run < 8; ++run) runs.push_back(start_as_nobody(take_in_turn));
    for (const pid_t run : runs) EXPECT_EQ(answer_of(run), 0);
    EXPECT_EQ(stat_of(users / "switch.lock").st_uid, nobody);
}

// The places of runs that ended are cleared where a run can tell them its own: an empty one removed by
// the user whose folder it is; root's emptied and removed by a run as root only in a folder no one else
// can change. In the user's folder, where the user can give any folder of root's a place's name, root
// clears none. A run's place while it goes, and a full one the user cannot empty, stay.
TEST(PrivatePlaces, ThoseOfRunsThatEndedAreClearedWhereTheRunMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "root's places are made as root";
    TempFolder dir;
    const fs::path users = dir / "user";
    fs::create_directories(users);
    ASSERT_EQ(::chown(users.c_str(), nobody, nogroup), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const auto place_in = [&](const fs::path& folder, pid_t maker, int number) {
        return folder / (".quendrel-making-" + std::to_string(maker) + "-" + std::to_string(number));
    };
    const auto place = [&](pid_t maker, int number) { return place_in(users, maker, number); };
    const auto make_place = [&](const fs::path& at, bool with_entry) {
        fs::create_directory(at);
        ASSERT_EQ(::chmod(at.c_str(), 0700), 0);
        if (with_entry) {
            write_text(at / "switch.lock", "");
            ASSERT_EQ(::chown((at / "switch.lock").c_str(), nobody, nogroup), 0);
        }
    };
    make_place(place(ended, 0), true);
    make_place(place(ended, 1), false);
    make_place(place(::getpid(), 0), true);  // a run that goes on
    write_text(users / ".quendrel-making-notes", "the user's");

    ASSERT_EQ(as_nobody([&] {
                  clear_left_private_places(users);
                  return 0;
              }),
              0);
    EXPECT_TRUE(fs::exists(place(ended, 0)));
    EXPECT_FALSE(fs::exists(place(ended, 1)));
    clear_left_private_places(users);
    EXPECT_TRUE(fs::exists(place(ended, 0) / "switch.lock"));
    EXPECT_TRUE(fs::exists(place(::getpid(), 0) / "switch.lock"));
    EXPECT_EQ(read_text(users / ".quendrel-making-notes"), "the user's");

    const fs::path roots = dir / "root";
    fs::create_directories(roots);
    make_place(place_in(roots, ended, 0), true);
    clear_left_private_places(roots);
    EXPECT_FALSE(fs::exists(place_in(roots, ended, 0)));
}

}  // namespace
}  // namespace quendrel::testing
