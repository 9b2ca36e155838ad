// What an elevated run reads its versions through: a process of the user it works for. It reads what
// that user may read and nothing more, and a user who stops it, or paces its answers, keeps the run
// waiting no longer than one budget for all its answers: the run fails that read and every later one,
// and ends the process. Needs root (the process is made for another user); skipped otherwise.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/elevated.h"
#include "support/local_users.h"
#include "support/temp_folder.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The one child of this process: the reader's, started just now.
std::optional<pid_t> only_child() {
    std::optional<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().native();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("PPid:") && std::stoi(line.substr(5)) == ::getpid()) {
                if (found) return std::nullopt;
                found = std::stoi(name);
            }
        }
    }
    return found;
}

bool is_gone(pid_t process) { return ::kill(process, 0) != 0 && errno == ESRCH; }

// The source's first entry opened as a file, or the first failure on the way.
IoResult<FileHandle> open_source(SourceReader& reader, const fs::path& source) {
    auto walk = reader.walk(source);
    if (!walk) return IoResult<FileHandle>::failure(walk.error());
    auto first = walk.value()->next();
    if (!first) return IoResult<FileHandle>::failure(first.error());
    return walk.value()->open_file();
}

class ElevatedSources : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "a reader for another user is made as root";
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        write_text(dir / "group.conf", "the user's group may read it");
        ASSERT_EQ(::chown((dir / "group.conf").c_str(), 0, nogroup), 0);
        ASSERT_EQ(::chmod((dir / "group.conf").c_str(), 0640), 0);
        write_text(dir / "shadow", "root's alone");
        ASSERT_EQ(::chmod((dir / "shadow").c_str(), 0640), 0);
    }

    // A reader for the unprivileged user, and its process.
    std::unique_ptr<SourceReader> start(std::chrono::milliseconds answer_wait) {
        auto started = start_reading_as_acting_user(UiLanguage::English, nobody, answer_wait);
        EXPECT_TRUE(started) << (started ? "" : started.error());
        const auto child = only_child();
        EXPECT_TRUE(child);
        helper = child.value_or(-1);
        return started ? std::move(started.value()) : nullptr;
    }

    TempFolder dir;
    pid_t helper = -1;
};

TEST_F(ElevatedSources, ReadWithTheUsersRightsAndGroupsNeverRoots) {
    auto reader = start(60s);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(open_source(*reader, dir / "group.conf"));
    const auto refused = open_source(*reader, dir / "shadow");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EACCES);
    reader.reset();
    EXPECT_TRUE(is_gone(helper));
}

// The user lets the process answer now and then, each answer well within the budget: the waits for
// all the answers come out of that one budget, and once it is spent the read fails and the process is
// ended, however the answers were paced.
TEST_F(ElevatedSources, AReaderThatPacesItsAnswersKeepsTheRunNoLongerThanItsBudgetInAll) {
    auto reader = start(1500ms);
    ASSERT_TRUE(reader);
    const auto paced_read = [&] {
        EXPECT_EQ(::kill(helper, SIGSTOP), 0);
        std::thread resume([&] {
            std::this_thread::sleep_for(1000ms);
            ::kill(helper, SIGCONT);
        });
        auto read = open_source(*reader, dir / "group.conf");
        resume.join();
        return read;
    };
    EXPECT_TRUE(paced_read());  // a second of the budget
    const auto spent = paced_read();
    ASSERT_FALSE(spent);
    EXPECT_EQ(spent.error().code, ETIMEDOUT);
    reader.reset();
    EXPECT_TRUE(is_gone(helper));
}

// The user stops the process before it answers: the read fails once the wait is over, so does every
// later one without waiting again, and the reader's end does not wait for the stopped process.
TEST_F(ElevatedSources, AStoppedReaderFailsTheReadAndIsEnded) {
    auto reader = start(300ms);
    ASSERT_TRUE(reader);
    ASSERT_EQ(::kill(helper, SIGSTOP), 0);
    for (int read = 0; read < 2; ++read) {
        const auto failed = open_source(*reader, dir / "group.conf");
        ASSERT_FALSE(failed) << read;
        EXPECT_EQ(failed.error().code, ETIMEDOUT) << read;
    }
    reader.reset();
    EXPECT_TRUE(is_gone(helper));
}

// Stopped after it answered, when the run has no more to ask: the run still ends.
TEST_F(ElevatedSources, AReaderStoppedAfterItsLastAnswerKeepsNothingWaiting) {
    auto reader = start(60s);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(open_source(*reader, dir / "group.conf"));
    ASSERT_EQ(::kill(helper, SIGSTOP), 0);
    reader.reset();
    EXPECT_TRUE(is_gone(helper));
}

}  // namespace
}  // namespace quendrel::testing
