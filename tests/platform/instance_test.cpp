/*
 * Exercises the single-instance lock, the named-event channels between instances and the choice of
 * the runtime folder that holds them. Cross-process cases run a separate probe program in its
 * "lock", "listen" and "signal" modes and read the lines it prints to learn what it found. The
 * in-process event tests pair a listener with HeldWaiter, which stalls the callback so that later
 * signals pile up before the next wake. The runtime-folder tests pass UserFolders built from
 * explicit environment values; some cases need root to chown folders to another user, and those
 * tests end by calling skip_unless_root_ran_all with a description of the case.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "child_process.h"
#include "platform/instance_events.h"
#include "platform/instance_lock.h"
#include "platform/linux/quiet_write.h"
#include "platform/runtime_folder.h"
#include "support/local_users.h"
#include "support/root_cases.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

using testing::ChildProcess;
using testing::run_process;
using testing::TempFolder;

// Path of the helper program every cross-process test runs; the build supplies it as the
// PLATFORM_PROBE macro.
const std::string probe = PLATFORM_PROBE;

// Runs the probe in "signal" mode for the folder and returns its exit status; the tests below read
// 0 as delivered and 1 as no listener.
int signal_from_another_process(const std::filesystem::path& folder, const char* event) {
    return run_process({probe, "signal", folder.string(), event});
}

TEST(InstanceLock, ASecondProcessFindsTheLockHeldUntilTheFirstEnds) {
    TempFolder folder;
    {
        // The first child prints "acquired" only once it holds the lock, so reading that line
        // orders every later attempt after it.
        ChildProcess first({probe, "lock", folder.path().string()});
        ASSERT_EQ(first.read_line(), "acquired");
        ChildProcess second({probe, "lock", folder.path().string()});
        // A second process sees "held" rather than an error.
        EXPECT_EQ(second.read_line(), "held");
        // This process also gets a successful Result whose value is HeldByAnother: contention is a
        // value, not a failure.
        Result<InstanceLock> here = acquire_instance_lock(UiLanguage::English, folder.path());
        ASSERT_TRUE(here.ok()) << here.error();
        EXPECT_EQ(here.value(), InstanceLock::HeldByAnother);
    }
    // The first process has ended: the lock is free again, with no stale state left behind.
    ChildProcess third({probe, "lock", folder.path().string()});
    EXPECT_EQ(third.read_line(), "acquired");
}

TEST(InstanceLock, AFolderThatCannotHoldTheLockIsAnErrorNotAnotherInstance) {
    TempFolder folder;
    // A folder that does not exist cannot host instance.lock; the result is an error, and its text
    // names the full lock path.
    Result<InstanceLock> lock = acquire_instance_lock(UiLanguage::English, folder / "missing");
    ASSERT_FALSE(lock.ok());
    EXPECT_NE(lock.error().find((folder / "missing" / "instance.lock").string()), std::string::npos) << lock.error();
}

TEST(InstanceEvents, AListeningProcessReceivesEachEventByName) {
    TempFolder folder;
    ChildProcess listener({probe, "listen", folder.path().string()});
    // The listener prints "ready" once it is set up; waiting for that line keeps the first signal
    // from arriving before anyone listens.
    ASSERT_EQ(listener.read_line(), "ready");
    // Each signal comes from its own process, which must exit 0, and the listener echoes each
    // event's name in the order sent.
    ASSERT_EQ(signal_from_another_process(folder.path(), "reload"), 0);
    EXPECT_EQ(listener.read_line(), "reload");
    ASSERT_EQ(signal_from_another_process(folder.path(), "show"), 0);
    EXPECT_EQ(listener.read_line(), "show");
}

TEST(InstanceEvents, SignallingWithoutAListenerFails) {
    TempFolder folder;
    // No listener was ever started in this folder, so the sender exits 1.
    EXPECT_EQ(signal_from_another_process(folder.path(), "show"), 1);  // no channel at all
    {
        // The listener lives only inside this block; after it is gone both kinds of signal must
        // still fail, so leftover channels are not taken for a live instance.
        ChildProcess listener({probe, "listen", folder.path().string()});
        ASSERT_EQ(listener.read_line(), "ready");
    }
    // The channels outlive the listener, but nobody reads them any more.
    EXPECT_EQ(signal_from_another_process(folder.path(), "show"), 1);
    EXPECT_EQ(signal_from_another_process(folder.path(), "reload"), 1);
}

// The reader goes between the sender's open and its write, as when the instance ends just then: the
// write fails and the writing process lives on to exit by itself.
TEST(InstanceEvents, AWriteWhoseReaderHasGoneFailsWithoutKillingTheWriter) {
    TempFolder folder;
    const std::filesystem::path channel = folder / "channel";
    // A FIFO stands in for an event channel. The reader opens first because a non-blocking
    // write-only open of a FIFO with no reader fails with ENXIO.
    ASSERT_EQ(::mkfifo(channel.c_str(), 0600), 0);
    const int reader = ::open(channel.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int writer = ::open(channel.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ::close(reader);
    // The write happens in a forked child, so a SIGPIPE could end only the child, and the parent
    // would see that through waitpid.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        const char byte = 1;
        // The reader was closed before the fork, so the write must return -1 with EPIPE; SIGPIPE
        // was set to its default action just above, so a delivered signal would have terminated
        // the child.
        const bool failed = write_without_sigpipe(writer, &byte, 1) == -1 && errno == EPIPE;
        // Unblocked again: a SIGPIPE left pending would have ended the process by now.
        sigset_t blocked;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        ::_exit(failed && !::sigismember(&blocked, SIGPIPE) ? 0 : 1);
    }
    ::close(writer);
    int status = 0;
    // Exit 0 means the write failed with EPIPE and SIGPIPE was not left blocked; an end by signal
    // fails the WIFEXITED check and prints the signal number.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Holds the waiter in its first callback, so later signals pile up before the next wake.
class HeldWaiter {
public:
    // Records the event, wakes wait_for, then blocks the calling listener thread until release, so
    // no further callback can run while it is held.
    void on_event(InstanceEvent event) {
        std::unique_lock lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    // Blocks until at least count events have been recorded in total since construction.
    void wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return events_.size() >= count; });
    }
    // Lets the held callback return; released_ never goes back to false, so every later callback
    // passes straight through.
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Returns a copy taken under the lock, so the caller does not race the listener thread.
    std::vector<InstanceEvent> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<InstanceEvent> events_;
    bool released_ = false;
};

TEST(InstanceEvents, SignalsBeforeAWakeMergeIntoOneEventPerKind) {
    TempFolder folder;
    HeldWaiter waiter;
    // The callback forwards into the waiter, so the first event holds the listener thread.
    auto listener = InstanceEventListener::start(folder.path(), [&](InstanceEvent e) { waiter.on_event(e); });
    ASSERT_TRUE(listener.ok()) << listener.error();
    ASSERT_EQ(signal_from_another_process(folder.path(), "show"), 0);
    // From here the listener is stuck in the show callback, so all six signals below arrive before
    // it wakes again.
    waiter.wait_for(1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(signal_from_another_process(folder.path(), "reload"), 0);
        ASSERT_EQ(signal_from_another_process(folder.path(), "show"), 0);
    }
    waiter.release();
    // Three events in all: the first show, then one show and one reload for the six merged
    // signals. The merged pair comes out Show before Reload although reload was sent first in each
    // pair.
    waiter.wait_for(3);
    // Resetting stops the listener before the comparison, so the vector cannot grow afterwards.
    listener.value().reset();  // joins the waiter: nothing more can arrive
    EXPECT_EQ(waiter.events(),
              (std::vector<InstanceEvent>{InstanceEvent::Show, InstanceEvent::Show, InstanceEvent::Reload}));
}

// An instance that is still starting has its channels open but nobody listening yet: a request then
// waits in its channel and comes as soon as the listener starts.
TEST(InstanceEvents, ARequestToChannelsOpenedBeforeTheListenerComesWhenItStarts) {
    TempFolder folder;
    // Channels opened with no listener act as an instance that is still starting; the signal below
    // already exits 0 although nothing reads yet.
    auto channels = InstanceEventChannels::open(folder.path());
    ASSERT_TRUE(channels.ok()) << channels.error();
    ASSERT_EQ(signal_from_another_process(folder.path(), "show"), 0);
    HeldWaiter waiter;
    // Released up front, so the callback never blocks in this test.
    waiter.release();
    // The open channels move into the listener, which then delivers the request that waited in
    // them.
    auto listener =
        InstanceEventListener::start(std::move(channels.value()), [&](InstanceEvent e) { waiter.on_event(e); });
    ASSERT_TRUE(listener.ok()) << listener.error();
    waiter.wait_for(1);
    listener.value().reset();
    EXPECT_EQ(waiter.events(), std::vector<InstanceEvent>{InstanceEvent::Show});
}

class RuntimeFolderTest : public ::testing::Test {
protected:
    TempFolder base;
    // XDG_RUNTIME_DIR names the test's own temporary folder and HOME a path that does not exist.
    const UserFolders user{{{"XDG_RUNTIME_DIR", base.path().string()}, {"HOME", "/nonexistent"}}, ""};
};

TEST_F(RuntimeFolderTest, IsCreatedClosedToOthersAndOnlyThenFoundBySenders) {
    // Before runtime_folder creates it, the lookup senders use fails, so a sender cannot find a
    // folder no instance made.
    EXPECT_FALSE(existing_runtime_folder(UiLanguage::English, user).ok());
    Result<std::filesystem::path> folder = runtime_folder(UiLanguage::English, user);
    ASSERT_TRUE(folder.ok()) << folder.error();
    // The folder is "quendrel" directly inside XDG_RUNTIME_DIR.
    EXPECT_EQ(folder.value(), base / "quendrel");
    struct stat info {};
    // lstat examines the entry itself; mode 0700 lets only the owner list, enter or write it.
    ASSERT_EQ(::lstat(folder.value().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(existing_runtime_folder(UiLanguage::English, user).value(), folder.value());
}

TEST_F(RuntimeFolderTest, OpenPermissionsOfOurOwnFolderAreClosed) {
    std::filesystem::create_directory(base / "quendrel");
    ::chmod((base / "quendrel").c_str(), 0777);
    // An existing folder with mode 0777 is accepted and narrowed to 0700 rather than refused.
    ASSERT_TRUE(runtime_folder(UiLanguage::English, user).ok());
    struct stat info {};
    ::lstat((base / "quendrel").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(RuntimeFolderTest, ALinkAFileOrAnotherUsersFolderIsRefused) {
    struct Case {
        const char* what;
        // Each case turns the path where the folder belongs into something that must be refused;
        // elsewhere is a second temporary folder a link can point to.
        void (*prepare)(const std::filesystem::path& folder, const std::filesystem::path& elsewhere);
    };
    const Case cases[] = {
        {"link", [](const auto& folder, const auto& elsewhere) { std::filesystem::create_directory_symlink(elsewhere, folder); }},
        {"file", [](const auto& folder, const auto&) { testing::write_text(folder, "x"); }},
        {"other user's folder",
         [](const auto& folder, const auto&) {
             std::filesystem::create_directory(folder);
             // Handing the folder to uid plus one makes it another user's.
             ASSERT_EQ(::chown(folder.c_str(), ::getuid() + 1, ::getgid()), 0);
         }},
    };
    for (const Case& c : cases) {
        TempFolder elsewhere;
        // Each case starts with nothing at that path, so one case's leftovers cannot decide the
        // next.
        std::filesystem::remove_all(base / "quendrel");
        if (std::string(c.what) == "other user's folder" && ::getuid() != 0) continue;  // only root can chown
        c.prepare(base / "quendrel", elsewhere.path());
        Result<std::filesystem::path> folder = runtime_folder(UiLanguage::English, user);
        ASSERT_FALSE(folder.ok()) << c.what;
        // The error names the refused path.
        EXPECT_NE(folder.error().find((base / "quendrel").string()), std::string::npos) << folder.error();
    }
    testing::skip_unless_root_ran_all("a folder of another user");
}

// Without a session's runtime folder, the folder is one in the user's home: the place in /tmp that
// another user could make first, and once kept the tray from starting, plays no part.
TEST(RuntimeFolderFallback, IsInTheHomeWhereNoOtherUserCanMakeItFirst) {
    TempFolder home;
    // As root, and only if nothing exists there yet, the test creates this per-user path in /tmp
    // owned by another user, and removes it again afterwards.
    const std::filesystem::path claimed = "/tmp/quendrel-" + std::to_string(::getuid());
    const bool claim = ::getuid() == 0 && !std::filesystem::exists(std::filesystem::symlink_status(claimed));
    if (claim) {
        std::filesystem::create_directory(claimed);
        ASSERT_EQ(::chown(claimed.c_str(), testing::other_user, testing::other_user), 0);
    }
    {
        // HOME is set and XDG_RUNTIME_DIR is not, so the fallback is taken.
        const UserFolders user{{{"HOME", home.path().string()}}, ""};
        const Result<std::filesystem::path> folder = runtime_folder(UiLanguage::English, user);
        ASSERT_TRUE(folder.ok()) << folder.error();
        EXPECT_EQ(folder.value().parent_path(), home / ".cache");
        // Only the prefix of the folder's name is checked, not the rest of it.
        EXPECT_TRUE(folder.value().filename().native().starts_with("quendrel-runtime-")) << folder.value();
        struct stat info {};
        ASSERT_EQ(::lstat(folder.value().c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // The folder belongs to the running user rather than being one someone else made.
        EXPECT_EQ(info.st_uid, ::getuid());
        EXPECT_EQ(existing_runtime_folder(UiLanguage::English, user).value(), folder.value());
    }
    if (claim) std::filesystem::remove(claimed);
    testing::skip_unless_root_ran_all("the place in /tmp made first by another user");
}

// XDG_RUNTIME_DIR counts only as the user's own private folder: one that others share (where another
// user may have made "quendrel" first), that others may enter, that is missing, relative or a link, is
// not used, and the folder in the home is, as when the variable is unset.
TEST(RuntimeFolderFallback, ASessionFolderThatIsNotTheUsersOwnAndPrivateIsNotUsed) {
    TempFolder home;
    TempFolder place;
    ::chmod(place.path().c_str(), 0755);
    const std::filesystem::path shared = place / "shared";
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    if (::getuid() == 0) {
        std::filesystem::create_directory(shared / "quendrel");
        ASSERT_EQ(::chown((shared / "quendrel").c_str(), testing::other_user, testing::other_user), 0);
    }
    std::filesystem::create_directory(place / "open");
    ::chmod((place / "open").c_str(), 0755);
    std::filesystem::create_directory(place / "private");
    ::chmod((place / "private").c_str(), 0700);
    std::filesystem::create_directory_symlink(place / "private", place / "link");
    // Every candidate here must be refused: shared, open to others, missing, a link to a private
    // folder and a relative path; as root, another user's private folder joins them.
    std::vector<std::string> sessions{shared, place / "open", place / "missing", place / "link", "relative/run"};
    if (::getuid() == 0) {
        std::filesystem::create_directory(place / "others");
        ::chmod((place / "others").c_str(), 0700);
        ASSERT_EQ(::chown((place / "others").c_str(), testing::other_user, testing::other_user), 0);
        sessions.push_back(place / "others");
    }
    for (const std::string& session : sessions) {
        const UserFolders user{{{"HOME", home.path().string()}, {"XDG_RUNTIME_DIR", session}}, ""};
        // session_runtime_folder refuses each candidate, and runtime_folder falls back to the
        // home's .cache, where senders find the same folder.
        EXPECT_FALSE(session_runtime_folder(user)) << session;
        const Result<std::filesystem::path> folder = runtime_folder(UiLanguage::English, user);
        ASSERT_TRUE(folder.ok()) << session << ": " << folder.error();
        EXPECT_EQ(folder.value().parent_path(), home / ".cache") << session;
        EXPECT_EQ(existing_runtime_folder(UiLanguage::English, user).value(), folder.value()) << session;
    }
    // Nothing was created in the refused open folder or behind the link.
    EXPECT_TRUE(std::filesystem::is_empty(place / "open"));
    EXPECT_TRUE(std::filesystem::is_empty(place / "private"));
    // The user's own 0700 folder given with a trailing slash, as place/private/, is accepted as
    // place/private, and the runtime folder is place/private/quendrel.
    const UserFolders own{{{"HOME", home.path().string()}, {"XDG_RUNTIME_DIR", (place / "private").string() + "/"}}, ""};
    EXPECT_EQ(session_runtime_folder(own), place / "private");
    EXPECT_EQ(runtime_folder(UiLanguage::English, own).value(), place / "private" / "quendrel");
    testing::skip_unless_root_ran_all("folders of another user");
}

}  // namespace
}  // namespace quendrel
