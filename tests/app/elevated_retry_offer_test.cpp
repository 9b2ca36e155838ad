// The program users run, installed as `cmake --install` lays it out, run by an unprivileged user whose
// switch meets a folder only root may write: it offers the retry with administrator rights only when
// root alone can change the install, and only while the file that runs is still the installed one.
// Without a display its messages go to stderr and its question counts as No. Needs root to run it as
// another user and to make an install of root's; skipped otherwise.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "support/clearing.h"
#include "support/local_users.h"
#include "support/temp_folder.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

const std::string retry_question = "Retry with administrator privileges?";
const std::string no_retry = "No retry with administrator privileges: ";

void give_tree(const fs::path& root, uid_t owner, gid_t group) {
    ASSERT_EQ(::lchown(root.c_str(), owner, group), 0) << root;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        ASSERT_EQ(::lchown(entry.path().c_str(), owner, group), 0) << entry.path();
}

struct RunOutput {
    int exit_code = -1;
    std::string output;  // its messages
};

class ElevatedRetryOffer : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "running the program as another user needs root";
        // Root's, and all the way up: what root installs here is root's alone.
        fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        write_text(system / "app.conf", "system original");
        write_text(home / "sets" / "A.conf", "A");
        write_text(home / "data" / "config.json",
                   R"({"version": 2, "next_id": 5, "programs": [{"id": 1, "name": "Game",
  "targets": [{"id": 2, "path": ")" + (system / "app.conf").native() + R"(", "kind": "file"}],
  "sets": [{"id": 3, "name": "Default"},
           {"id": 4, "name": "A", "files": [{"target": 2, "path": ")" + (home / "sets" / "A.conf").native() + R"("}]}]}]})");
        fs::create_directories(home / "run");
        give_tree(home, nobody, nogroup);
        for (const fs::path& own : {home / "run", home / "data"}) fs::permissions(own, fs::perms::owner_all);
    }

    // The staged install, copied to `prefix` and given to `owner`; its program.
    fs::path install(const fs::path& prefix, uid_t owner, gid_t group) const {
        const fs::path staged = fs::path(QUENDREL_STAGED_PROGRAM).parent_path().parent_path();
        fs::create_directories(prefix);
        fs::copy(staged, prefix, fs::copy_options::recursive);
        give_tree(prefix, owner, group);
        return prefix / "bin" / "quendrel";
    }

    // The program started as the unprivileged user, switching to set A.
    std::unique_ptr<ChildProcess> start_as_nobody(const fs::path& program) const {
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "exec \"$@\" 2>&1", "sh", "setpriv", "--reuid=65534",
                                     "--regid=65534", "--clear-groups", program.native(), "--activate", "Game", "A",
                                     "--skip-edits", "--data-dir", (home / "data").native()},
            std::vector<std::string>{"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=" + home.native(),
                                     "XDG_CONFIG_HOME=" + (home / ".config").native(),
                                     "XDG_RUNTIME_DIR=" + (home / "run").native()});
    }

    RunOutput finish(ChildProcess& child) const {
        child.close_input();
        RunOutput run;
        run.output = child.read_all();
        run.exit_code = child.wait();
        EXPECT_TRUE(wait_until_cleared(home / "data"));
        EXPECT_EQ(read_text(system / "app.conf"), "system original");
        return run;
    }

    RunOutput run_as_nobody(const fs::path& program) const { return finish(*start_as_nobody(program)); }

    TempFolder tmp{"/run"};
    fs::path home = tmp / "home";
    fs::path system = tmp / "system";  // only root may write here: the reason for the retry
};

TEST_F(ElevatedRetryOffer, IsMadeByAnInstallOfRootsAlone) {
    const RunOutput run = run_as_nobody(install(tmp / "usr", 0, 0));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.output.find("Access denied"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(retry_question), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(no_retry), std::string::npos) << run.output;
}

// Installed as a user installs it, into ~/.local: root would run the user's program and libraries.
TEST_F(ElevatedRetryOffer, IsNotMadeByAnInstallAUserCanChangeAndTheMessageSaysWhy) {
    const RunOutput run = run_as_nobody(install(home / ".local", nobody, nogroup));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output.find(retry_question), std::string::npos) << run.output;
    // The access-denied message stays; why there is no retry takes the question's place.
    EXPECT_NE(run.output.find("Access denied"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(no_retry + "not only the administrator can change " + home.native() + "."),
              std::string::npos)
        << run.output;
}

// Root installed it, but one library folder its group may write to.
TEST_F(ElevatedRetryOffer, IsNotMadeWhenTheLibraryFolderIsWritableByItsGroup) {
    const fs::path program = install(tmp / "usr", 0, 0);
    const fs::path libraries = tmp / "usr" / "lib" / "quendrel";
    ASSERT_TRUE(fs::is_directory(libraries));
    fs::permissions(libraries, fs::perms::group_write, fs::perm_options::add);
    const RunOutput run = run_as_nobody(program);
    EXPECT_EQ(run.output.find(retry_question), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(no_retry + "not only the administrator can change " + libraries.native() + "."),
              std::string::npos)
        << run.output;
}

// The installed file is replaced (an upgrade) while the program runs: what runs is no longer what a
// retry would start, so none is offered.
TEST_F(ElevatedRetryOffer, IsNotMadeOnceTheRunningFileWasReplaced) {
    const fs::path program = install(tmp / "usr", 0, 0);
    // The switch waits for the data folder's lock, which the test holds until the file is replaced.
    const int lock = ::open((home / "data" / "switch.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::fchown(lock, nobody, nogroup), 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    auto child = start_as_nobody(program);
    struct stat installed {};
    ASSERT_EQ(::stat(program.c_str(), &installed), 0);
    const fs::path running = "/proc/" + std::to_string(child->process_id()) + "/exe";
    bool runs_it = false;
    for (int look = 0; look < 3000 && !runs_it && !child->ended(); ++look) {
        struct stat now {};
        runs_it = ::stat(running.c_str(), &now) == 0 && now.st_ino == installed.st_ino && now.st_dev == installed.st_dev;
        if (!runs_it) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(runs_it) << "the program was never seen running";
    fs::copy_file(program, program.native() + ".new");
    fs::permissions(program.native() + ".new", fs::status(program).permissions());
    fs::rename(program.native() + ".new", program);
    ::close(lock);

    const RunOutput run = finish(*child);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output.find(retry_question), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(no_retry + "the program file " + program.native() + " was replaced or removed"),
              std::string::npos)
        << run.output;
}

}  // namespace
}  // namespace quendrel::testing
