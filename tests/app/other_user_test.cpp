// The real program run by an unprivileged user among another user's files: what the other user put
// in the way is refused and nothing changes; the user's own read-only folders are switched and stay
// read-only. Needs root to switch users; skipped otherwise.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "support/clearing.h"
#include "support/local_users.h"
#include "support/temp_folder.h"
#include "switcher/tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

void give_tree(const fs::path& root, uid_t owner, gid_t group) {
    ASSERT_EQ(::lchown(root.c_str(), owner, group), 0) << root;
    if (!fs::is_directory(fs::symlink_status(root))) return;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        ASSERT_EQ(::lchown(entry.path().c_str(), owner, group), 0) << entry.path();
}

struct RunAsNobody {
    int exit_code;
    std::string output;
};

class OtherUser : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "running the program as another user needs root";
        // Root's folder, readable by all: trusted by everyone below it.
        fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        fs::create_directories(home / "data");
        fs::create_directories(home / "run");
        fs::permissions(home / "run", fs::perms::owner_all);
        write_text(home / "secret.txt", "secret");
        write_text(home / "sets" / "A.ini", "A");
        write_text(home / "sets" / "Aprof" / "p.txt", "A prof");
        fs::create_directories(shared);
        // The build folder may lie where the other user cannot reach it (under /root, say).
        fs::create_directories(program.parent_path());
        fs::copy_file(QUENDREL_PROGRAM, program);
    }

    void write_config(const fs::path& file_target, const fs::path& folder_target) {
        const std::string sets = (home / "sets").native();
        write_text(home / "data" / "config.json",
                   R"({"version": 2, "next_id": 5, "programs": [{"id": 1, "name": "Game",
  "targets": [{"id": 2, "path": ")" + file_target.native() + R"(", "kind": "file"},
              {"id": 5, "path": ")" + folder_target.native() + R"(", "kind": "folder"}],
  "sets": [{"id": 3, "name": "Default"},
           {"id": 4, "name": "A", "files": [{"target": 2, "path": ")" + sets + R"(/A.ini"},
                                             {"target": 5, "path": ")" + sets + R"(/Aprof"}]}]}]})");
    }

    // The program's command line, as the unprivileged user; its messages with its output.
    RunAsNobody activate_as_nobody(const std::string& set) const {
        ChildProcess child({"/bin/sh", "-c", "exec \"$@\" 2>&1", "sh", "setpriv", "--reuid=65534", "--regid=65534",
                            "--clear-groups", program.native(), "--activate", "Game", set, "--skip-edits",
                            "--data-dir", (home / "data").native()},
                           {"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=" + home.native(),
                            "XDG_CONFIG_HOME=" + (home / ".config").native(),
                            "XDG_RUNTIME_DIR=" + (home / "run").native()});
        child.close_input();
        RunAsNobody run{-1, ""};
        while (auto line = child.read_line()) run.output += *line + "\n";
        run.exit_code = child.wait();
        EXPECT_TRUE(wait_until_cleared(home / "data"));
        return run;
    }

    TempFolder tmp;
    fs::path home = tmp / "home";
    fs::path shared = tmp / "shared";  // like /tmp: every user can write to it, sticky
    fs::path program = tmp / "bin" / "quendrel";
};

TEST_F(OtherUser, WhatAnotherUserPutInTheWayIsRefusedAndNothingChanges) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::string message;
    };
    const fs::path live = shared / "settings.ini";
    const std::string refused = shared.native() + ": Switching here is refused: every user can write to it, and "
                                                  "others could swap the files in it.";
    const Case cases[] = {
        {"another user's backup folder, its backup a link to the user's secret",
         [&] {
             fs::create_directories(shared / ".quendrel");
             fs::create_symlink(home / "secret.txt", shared / ".quendrel" / "settings.ini.bakbv");
             give_tree(shared / ".quendrel", other_user, other_user);
         },
         refused},
        {"another user's file at the target", [&] { give_tree(live, other_user, other_user); }, refused},
    };
    for (const Case& c : cases) {
        fs::remove_all(shared);
        fs::create_directories(shared / "prof");
        write_text(live, "original");
        write_config(live, shared / "prof");
        give_tree(home, nobody, nogroup);
        give_tree(shared, nobody, nogroup);
        ASSERT_EQ(::chown(shared.c_str(), 0, 0), 0);
        fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
        c.arrange();
        const auto before = snapshot(shared);

        const RunAsNobody run = activate_as_nobody("A");
        EXPECT_EQ(run.exit_code, 1) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.name << "\n" << run.output;
        EXPECT_EQ(snapshot(shared), before) << c.name;
        EXPECT_EQ(read_text(home / "secret.txt"), "secret") << c.name;
    }
}

// Targets that do not exist yet, in a folder every user can write that is not sticky: the folders the
// switch would make for them are not made there, as a target directly in it is refused.
TEST_F(OtherUser, NoFolderIsMadeInAFolderEveryUserCanWrite) {
    const fs::path pub = tmp / "pub";
    fs::create_directories(pub);
    fs::permissions(pub, fs::perms::all);
    write_config(pub / "newdir" / "app.conf", pub / "newdir" / "prof");
    give_tree(home, nobody, nogroup);
    const RunAsNobody run = activate_as_nobody("A");
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find(pub.native() + ": Switching here is refused: every user can write to it"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::is_empty(pub));
}

TEST_F(OtherUser, TheUsersReadOnlyFolderIsSwitchedAndStaysReadOnly) {
    const fs::path app = home / "app";
    write_text(app / "settings.ini", "original");
    write_text(app / "prof" / "p.txt", "original prof");
    write_config(app / "settings.ini", app / "prof");
    give_tree(home, nobody, nogroup);
    for (const fs::path& folder : {app / "prof", home / "sets" / "Aprof", app})
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
    const auto mode = [](const fs::path& p) { return fs::symlink_status(p).permissions(); };
    const auto read_only = mode(app);
    ASSERT_EQ(read_only, mode(app / "prof"));

    struct Step {
        const char* set;
        const char* file;
        const char* prof;
    };
    for (const Step& step : {Step{"A", "A", "A prof"}, Step{"Default", "original", "original prof"}}) {
        const RunAsNobody run = activate_as_nobody(step.set);
        ASSERT_EQ(run.exit_code, 0) << step.set << "\n" << run.output;
        EXPECT_EQ(read_text(app / "settings.ini"), step.file);
        EXPECT_EQ(read_text(app / "prof" / "p.txt"), step.prof);
        EXPECT_EQ(mode(app), read_only) << step.set;
        EXPECT_EQ(mode(app / "prof"), read_only) << step.set;
    }
}

// A managed folder the user may enter but not list: the switch cannot see what is in it, says that access
// is denied, and offers the retry with administrator privileges (which, with no display, goes
// unanswered); nothing changes, but that the managed folder, which held nothing, goes with the lock
// file the switch made in it.
TEST_F(OtherUser, AManagedFolderThatMayBeEnteredButNotListedIsAccessDenied) {
    const fs::path app = home / "app";
    write_text(app / "settings.ini", "original");
    write_text(app / "prof" / "p.txt", "original prof");
    fs::create_directories(app / ".quendrel");
    write_config(app / "settings.ini", app / "prof");
    give_tree(home, nobody, nogroup);
    fs::permissions(app / ".quendrel", static_cast<fs::perms>(0755));
    const auto before = snapshot(app);
    fs::permissions(app / ".quendrel", fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_exec |
                                           fs::perms::others_exec);

    const RunAsNobody run = activate_as_nobody("A");
    EXPECT_EQ(run.exit_code, 1) << run.output;
    EXPECT_NE(run.output.find("Access denied"), std::string::npos) << run.output;
    // The retry is offered, or the message says why not (the program under test lies where others may write).
    EXPECT_NE(run.output.find("etry with administrator privileges"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Unexpected system error"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(app / ".quendrel"));
    auto without_managed_folder = before;
    without_managed_folder.erase(".quendrel");
    EXPECT_EQ(snapshot(app), without_managed_folder);
}

}  // namespace
}  // namespace quendrel::testing
