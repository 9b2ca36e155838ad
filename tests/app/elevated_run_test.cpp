// The real program's elevated run, started as pkexec starts it: as root, with the user who asked in
// PKEXEC_UID. It reads every version with that user's rights (user, group and supplementary groups,
// never root's), carries out no journal the user could have written (its own lives in a folder only
// root can write), and hands its report back whatever bytes its messages hold. Needs root; skipped
// otherwise.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "support/access_lists.h"
#include "support/clearing.h"
#include "support/local_users.h"
#include "support/temp_folder.h"
#include "switcher/tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

struct ElevatedRun {
    int exit_code = -1;
    std::string report;  // the last line of its output
};

// A child process of `parent` that runs as `user`, if there is one.
std::optional<pid_t> child_of_user(pid_t parent, uid_t user) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().native();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(entry.path() / "status");
        bool child = false;
        bool users = false;
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("PPid:")) child = std::stoi(line.substr(5)) == parent;
            if (line.starts_with("Uid:")) users = std::stoul(line.substr(4)) == user;
        }
        if (child && users) return std::stoi(name);
    }
    return std::nullopt;
}

void own(const fs::path& p, uid_t user, gid_t group, mode_t mode) {
    ASSERT_EQ(::lchown(p.c_str(), user, group), 0) << p;
    ASSERT_EQ(::chmod(p.c_str(), mode), 0) << p;
}

class ElevatedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "an elevated run is a run as root";
        own(tmp.path(), 0, 0, 0755);
        for (const fs::path& folder : {home, home / "data", home / "sets", home / "run"}) {
            fs::create_directories(folder);
            own(folder, nobody, nogroup, folder == home / "run" ? 0700 : 0755);
        }
        write_text(system / "app.conf", "system original");
        write_text(home / "sets" / "A.conf", "A");
        own(home / "sets" / "A.conf", nobody, nogroup, 0644);
        // Only root and root's group may read it: what a user keeps through root's groups is never lent.
        write_text(root_only / "shadow", "secret");
        own(root_only / "shadow", 0, 0, 0640);
        // The user's own group may read it.
        write_text(root_only / "group.conf", "group readable");
        own(root_only / "group.conf", 0, nogroup, 0640);
    }

    void write_config(const fs::path& version) const { write_config(version, system / "app.conf"); }
    void write_config(const fs::path& version, const fs::path& target) const {
        write_text(home / "data" / "config.json",
                   R"({"version": 2, "next_id": 5, "programs": [{"id": 1, "name": "Game",
  "targets": [{"id": 2, "path": ")" + target.native() + R"(", "kind": "file"}],
  "sets": [{"id": 3, "name": "Default"},
           {"id": 4, "name": "A", "files": [{"target": 2, "path": ")" + version.native() + R"("}]}]}]})");
        own(home / "data" / "config.json", nobody, nogroup, 0644);
    }

    // A switch to set A (id 4), or to `set`, as the retry asks for it (or, without `skip_edits`, as a
    // user could ask for it by hand). With `descriptors`, the run may open no more files at once.
    ElevatedRun run_elevated(const fs::path& data, const std::string& set = "4", bool skip_edits = true,
                             std::optional<int> descriptors = std::nullopt) const {
        std::vector<std::string> arguments{QUENDREL_PROGRAM, "--activate-id", "1", set, "--data-dir", data.native()};
        if (descriptors)
            arguments.insert(arguments.begin(), {"prlimit", "--nofile=" + std::to_string(*descriptors), "--"});
        if (skip_edits) arguments.push_back("--skip-edits");
        arguments.insert(arguments.end(), {"--elevated", "--session", "HOME=" + home.native(), "--session",
                                           "XDG_RUNTIME_DIR=" + (home / "run").native()});
        ChildProcess child(arguments, {"PKEXEC_UID=" + std::to_string(nobody), "DISPLAY=", "WAYLAND_DISPLAY="});
        child.close_input();
        ElevatedRun run;
        while (auto line = child.read_line()) {
            if (!line->empty()) run.report = *line;
        }
        run.exit_code = child.wait();
        EXPECT_TRUE(wait_until_cleared(data));
        return run;
    }

    // A target in a folder of the user's, which the user's own run can switch: "user's original".
    fs::path users_own_target() const {
        const fs::path target = home / "app" / "app.conf";
        write_text(target, "user's original");
        own(target.parent_path(), nobody, nogroup, 0755);
        own(target, nobody, nogroup, 0644);
        return target;
    }

    // The arguments of run_elevated's run, with the program first.
    std::vector<std::string> elevated_arguments(const std::string& set) const {
        return {QUENDREL_PROGRAM, "--activate-id", "1", set, "--data-dir", (home / "data").native(), "--skip-edits",
                "--elevated", "--session", "HOME=" + home.native(), "--session",
                "XDG_RUNTIME_DIR=" + (home / "run").native()};
    }

    // The same switch as the user's own run: the user, the user's group and nothing else.
    ElevatedRun run_as_user(const std::string& set) const {
        fs::create_directories(program.parent_path());
        if (!fs::exists(program)) fs::copy_file(QUENDREL_PROGRAM, program);
        ChildProcess child({"/bin/sh", "-c", "exec \"$@\" 2>&1", "sh", "setpriv", "--reuid=65534", "--regid=65534",
                            "--clear-groups", program.native(), "--activate-id", "1", set, "--skip-edits",
                            "--data-dir", (home / "data").native()},
                           {"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=" + home.native(),
                            "XDG_RUNTIME_DIR=" + (home / "run").native()});
        child.close_input();
        ElevatedRun run;
        while (auto line = child.read_line()) run.report += *line + "\n";
        run.exit_code = child.wait();
        EXPECT_TRUE(wait_until_cleared(home / "data"));
        return run;
    }

    // What the run told its starter.
    static nlohmann::json report_of(const ElevatedRun& run) {
        const auto report = nlohmann::json::parse(run.report, nullptr, false);
        EXPECT_TRUE(report.is_object()) << run.report;
        return report;
    }

    TempFolder tmp;
    fs::path home = tmp / "home";
    fs::path system = tmp / "system";      // only root may write here: the reason for the elevated run
    fs::path root_only = tmp / "private";  // the user may look in, but not read what is there
    fs::path journals = home / "data" / "switch-journal.elevated-1";  // the run's own, for program 1
    fs::path program = tmp / "bin" / "quendrel";  // where the user may run it
};

TEST_F(ElevatedRunTest, AVersionTheUserCannotReadIsRefusedWithNothingChanged) {
    fs::create_symlink(root_only / "shadow", home / "sets" / "linked.conf");
    ASSERT_EQ(::lchown((home / "sets" / "linked.conf").c_str(), nobody, nogroup), 0);
    for (const fs::path& version : {root_only / "shadow", home / "sets" / "linked.conf"}) {
        write_config(version);
        const auto system_before = snapshot(system);
        const ElevatedRun run = run_elevated(home / "data");
        EXPECT_EQ(run.exit_code, 1) << version;
        const auto report = report_of(run);
        EXPECT_EQ(report.value("exit_code", 0), 1) << version;
        EXPECT_NE(report.value("error", "").find("Access denied"), std::string::npos) << run.report;
        EXPECT_EQ(snapshot(system), system_before) << version;
        for (const auto& [name, entry] : snapshot(tmp.path())) {
            EXPECT_TRUE(name == "private/shadow" || entry.find("secret") == std::string::npos) << name;
        }
    }
}

TEST_F(ElevatedRunTest, AVersionTheUsersGroupMayReadIsPutInPlaceForTheTargetsOwner) {
    write_config(root_only / "group.conf");
    const ElevatedRun run = run_elevated(home / "data");
    ASSERT_EQ(run.exit_code, 0) << run.report;
    EXPECT_EQ(read_text(system / "app.conf"), "group readable");
    EXPECT_EQ(read_text(system / ".quendrel" / "app.conf.bakbv"), "system original");
    struct stat live {};
    ASSERT_EQ(::stat((system / "app.conf").c_str(), &live), 0);
    EXPECT_EQ(live.st_uid, 0u);  // the owner of what it replaced
}

// A journal in the user's data folder is the user's to write: the elevated run carries out none,
// neither one that names what no switch of the program touches nor one of its own targets and helpers
// only. It refuses, changes nothing (the journal stays where it is), and leaves it to the user's own run.
TEST_F(ElevatedRunTest, AJournalInTheUsersDataFolderIsLeftToTheUsersOwnRun) {
    write_config(home / "sets" / "A.conf");
    ASSERT_EQ(run_elevated(home / "data").exit_code, 0);
    ASSERT_EQ(read_text(system / "app.conf"), "A");
    write_text(system / "victim.conf", "root's file");
    const std::string live = (system / "app.conf").native(), victim = (system / "victim.conf").native();
    const std::string managed = (system / ".quendrel").native();
    struct stat folder {};
    ASSERT_EQ(::stat(system.c_str(), &folder), 0);
    const std::string header = R"({"format": 1, "program": 1, "program_name": "Game", "active_set": 4, "set_name": "A",
  "lent_write": {"folders": [[")" + system.native() + R"(", 365, )" + std::to_string(folder.st_dev) + ", " +
                               std::to_string(folder.st_ino) + R"(]], "copies": []},)";
    const std::string journals_planted[] = {
        // Its undo would delete a file of root's that no switch made.
        header + R"("items": [{"target": 2, "live": ")" + victim + R"(", "folder": false, "set_version": true,
  "new_folders": [], "steps": [["marker", "", ")" + victim + R"("]]}]})",
        // The first switch to A as it was made: its undo would take the switch back, and remove the
        // managed folder it made.
        header + R"("items": [{"target": 2, "live": ")" + live + R"(", "folder": false, "set_version": true,
  "new_folders": [")" + managed + R"("], "steps": [["copy", ")" + (home / "sets" / "A.conf").native() + R"(", ")" +
            managed + R"(/app.conf.new"], ["rename", ")" + live + R"(", ")" + managed + R"(/app.conf.bakbv"],
  ["rename", ")" + managed + R"(/app.conf.new", ")" + live + R"("]]}]})"};
    for (const std::string& text : journals_planted) {
        const fs::path planted = home / "data" / "switch-journal.json";
        write_text(planted, text);
        own(planted, nobody, nogroup, 0600);
        const auto system_before = snapshot(system);
        const auto mode_before = fs::status(system).permissions();

        const ElevatedRun run = run_elevated(home / "data");
        EXPECT_EQ(run.exit_code, 1) << run.report;
        EXPECT_NE(report_of(run).value("error", "").find(
                      "only Quendrel run without administrator rights finishes or undoes it"),
                  std::string::npos)
            << run.report;
        EXPECT_EQ(snapshot(system), system_before);
        EXPECT_EQ(fs::status(system).permissions(), mode_before);
        EXPECT_EQ(read_text(planted), text);
        for (const auto& entry : fs::directory_iterator(home / "data"))
            EXPECT_EQ(entry.path().filename().native().find(".broken-"), std::string::npos) << entry.path();
        fs::remove(planted);
    }
}

// The run keeps its journal in a folder it makes itself, which only root can write; one in its place
// that root did not make, or a link, is not used, and nothing is switched.
TEST_F(ElevatedRunTest, ItsJournalFolderIsOneOnlyRootCanWrite) {
    write_config(home / "sets" / "A.conf");
    ASSERT_EQ(run_elevated(home / "data").exit_code, 0);
    struct stat made {};
    ASSERT_EQ(::lstat(journals.c_str(), &made), 0);
    EXPECT_TRUE(S_ISDIR(made.st_mode));
    EXPECT_EQ(made.st_uid, 0u);
    EXPECT_EQ(made.st_mode & 07777, 0700u);
    EXPECT_TRUE(fs::is_empty(journals));

    const fs::path elsewhere = tmp / "elsewhere";
    fs::create_directories(elsewhere);
    const std::function<void()> planted[] = {
        [&] {
            fs::create_directories(journals);
            own(journals, nobody, nogroup, 0700);
        },
        [&] {
            fs::create_directories(journals);
            own(journals, 0, 0, 0777);
        },
        [&] {
            fs::create_symlink(elsewhere, journals);
            ASSERT_EQ(::lchown(journals.c_str(), nobody, nogroup), 0);
        }};
    for (const auto& plant : planted) {
        fs::remove_all(journals);
        plant();
        const auto system_before = snapshot(system);
        const ElevatedRun run = run_elevated(home / "data", "3");
        EXPECT_EQ(run.exit_code, 1) << run.report;
        EXPECT_NE(report_of(run).value("error", "").find(
                      journals.native() + " cannot hold the journal of a run with administrator rights"),
                  std::string::npos)
            << run.report;
        EXPECT_EQ(snapshot(system), system_before);
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
}

// What a switch with administrator rights left unsettled is not for the user's own run to act on: it
// leaves that program alone and says why. The empty folder such a run leaves is cleared, and the
// user's switch goes on.
TEST_F(ElevatedRunTest, TheUsersOwnRunLeavesAProgramAloneWhileItsSwitchWithAdministratorRightsIsUnsettled) {
    const fs::path target = users_own_target();
    write_config(home / "sets" / "A.conf", target);
    fs::create_directories(journals);
    own(journals, 0, 0, 0700);
    write_text(journals / "switch-journal.json", "left by a run that was stopped");
    own(journals / "switch-journal.json", 0, 0, 0600);
    const auto home_before = snapshot(home / "app");

    const ElevatedRun refused = run_as_user("4");
    EXPECT_EQ(refused.exit_code, 1) << refused.report;
    EXPECT_NE(refused.report.find("A switch of \u201cGame\u201d with administrator rights was cut short: only a run "
                                  "with administrator rights can finish or undo it (" +
                                  journals.native() + ")."),
              std::string::npos)
        << refused.report;
    EXPECT_EQ(snapshot(home / "app"), home_before);
    EXPECT_EQ(read_text(journals / "switch-journal.json"), "left by a run that was stopped");

    fs::remove(journals / "switch-journal.json");
    const ElevatedRun switched = run_as_user("4");
    EXPECT_EQ(switched.exit_code, 0) << switched.report;
    EXPECT_EQ(read_text(target), "A");
    EXPECT_FALSE(fs::exists(journals));
}

// The folders a switch makes for a missing target are made only where the target's own folder could
// be: never in another user's folder (here another user's home without its ".ssh" yet, a place the
// user must not put a key into), nor in one that others can write and that is not sticky. Refused
// before anything is made.
TEST_F(ElevatedRunTest, NoFolderIsMadeInAFolderThatIsNotTheUsersOrRoots) {
    const fs::path others_home = tmp / "daemon-home";
    const fs::path shared = tmp / "pub";
    for (const fs::path& folder : {others_home, shared}) fs::create_directories(folder);
    own(others_home, other_user, other_user, 0755);
    own(shared, 0, 0, 0777);
    write_text(home / "sets" / "key.pub", "ssh-ed25519 AAAA the user's key");
    own(home / "sets" / "key.pub", nobody, nogroup, 0644);
    const struct {
        fs::path target;
        fs::path refused_in;
        std::string why;
    } cases[] = {{others_home / ".ssh" / "authorized_keys", others_home, "it belongs to another user"},
                 {shared / "newdir" / "app.conf", shared, "every user can write to it"}};
    for (const auto& c : cases) {
        write_config(home / "sets" / "key.pub", c.target);
        const auto before = snapshot(c.refused_in);
        const ElevatedRun run = run_elevated(home / "data");
        EXPECT_EQ(run.exit_code, 1) << c.target;
        EXPECT_NE(report_of(run).value("error", "").find(c.refused_in.native() + ": Switching here is refused: " +
                                                         c.why),
                  std::string::npos)
            << run.report;
        EXPECT_EQ(snapshot(c.refused_in), before) << c.target;
        EXPECT_FALSE(fs::exists(c.target.parent_path())) << c.target;
    }
}

// A managed folder of the program's earlier name is renamed only when it is the user's and lies where
// the switch may work: another user's, in a sticky folder that both may write, is never touched; the
// user's switch there goes on beside it.
TEST_F(ElevatedRunTest, AnotherUsersLegacyFolderIsLeftAsItIs) {
    const fs::path shared = tmp / "shared";
    write_text(shared / ".brisvane" / "app.conf.bakbv", "daemon's backup");
    own(shared / ".brisvane", other_user, other_user, 0755);
    own(shared, 0, 0, 01777);
    write_text(shared / "app.conf", "the user's");
    own(shared / "app.conf", nobody, nogroup, 0644);
    write_config(home / "sets" / "A.conf", shared / "app.conf");
    const ElevatedRun run = run_elevated(home / "data");
    EXPECT_EQ(run.exit_code, 0) << run.report;
    EXPECT_EQ(read_text(shared / "app.conf"), "A");
    EXPECT_EQ(read_text(shared / ".quendrel" / "app.conf.bakbv"), "the user's");
    EXPECT_EQ(read_text(shared / ".brisvane" / "app.conf.bakbv"), "daemon's backup");
    struct stat legacy {};
    ASSERT_EQ(::stat((shared / ".brisvane").c_str(), &legacy), 0);
    EXPECT_EQ(legacy.st_uid, static_cast<uid_t>(other_user));
}

// The process that reads the versions with the user's rights is the user's: the user may stop it. The
// run waits a bounded time for its answer, then ends it, takes back what it began and lets go of its
// locks, saying why; a later switch in the same folder goes on at once.
TEST_F(ElevatedRunTest, AStoppedReaderEndsTheRunUndoneWithItsLocksLetGo) {
    write_config(home / "sets" / "A.conf");
    // The run waits for the data folder's lock (the user's, held here) while its reader is stopped.
    const fs::path lock_path = home / "data" / "switch.lock";
    const int lock = ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::fchown(lock, nobody, nogroup), 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const auto before = snapshot(system);
    ChildProcess child(elevated_arguments("4"), {"PKEXEC_UID=" + std::to_string(nobody), "DISPLAY=", "WAYLAND_DISPLAY="});
    child.close_input();
    std::optional<pid_t> reader;
    for (int look = 0; look < 3000 && !reader && !child.ended(); ++look) {
        reader = child_of_user(child.process_id(), nobody);
        if (!reader) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(reader) << "the reader was never seen";
    ASSERT_EQ(::kill(*reader, SIGSTOP), 0);
    ::close(lock);

    std::string report;
    while (auto line = child.read_line(std::chrono::seconds(120))) {
        if (!line->empty()) report = *line;
    }
    EXPECT_EQ(child.wait(), 1);
    const ElevatedRun run{1, report};
    EXPECT_NE(report_of(run).value("error", "").find((home / "sets" / "A.conf").native() + ": No answer came in time."),
              std::string::npos)
        << report;
    EXPECT_EQ(snapshot(system), before);
    EXPECT_NE(::kill(*reader, 0), 0);  // ended, not left stopped
    const ElevatedRun again = run_elevated(home / "data");
    EXPECT_EQ(again.exit_code, 0) << again.report;
    EXPECT_EQ(read_text(system / "app.conf"), "A");
}

// pkexec hands its caller's limits on: a run that may open only a few files at once fails where it
// runs out, says so in the error's own words (never that another program uses a file), switches all or
// nothing, and leaves nothing of its own in the user's data folder.
TEST_F(ElevatedRunTest, ARunOutOfDescriptorsSaysSoAndLeavesNothingBehind) {
    write_config(home / "sets" / "A.conf");
    int failed = 0, switched_runs = 0;
    for (int descriptors = 4; descriptors <= 32; ++descriptors) {
        for (const fs::path& made : {journals, home / "data" / "switch.lock", home / "data" / "state.json"})
            fs::remove_all(made);
        const ElevatedRun run = run_elevated(home / "data", "4", true, descriptors);
        // Too few for the program to be loaded at all (the test may hold some open already): it never ran.
        if (run.exit_code == 127 && run.report.empty()) continue;
        const auto report = report_of(run);
        const bool switched = report.value("switched", false);
        EXPECT_EQ(run.exit_code, switched ? 0 : 1) << descriptors << ": " << run.report;
        EXPECT_EQ(read_text(system / "app.conf"), switched ? "A" : "system original") << descriptors;
        EXPECT_EQ(run.report.find("another program"), std::string::npos) << descriptors << ": " << run.report;
        EXPECT_EQ(run.report.find("No such file"), std::string::npos) << descriptors << ": " << run.report;
        if (!switched) {
            EXPECT_NE(run.report.find("Too many"), std::string::npos) << descriptors << ": " << run.report;
        }
        for (const auto& entry : fs::directory_iterator(home / "data")) {
            EXPECT_FALSE(entry.path().filename().native().starts_with(".quendrel-making-")) << descriptors;
        }
        if (switched) {
            ASSERT_EQ(run_elevated(home / "data", "3").exit_code, 0);
        }
        ++(switched ? switched_runs : failed);
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(switched_runs, 0);
}

// A run cut short while it made an entry for the user in the user's data folder left its private place
// there, root's, with what it made. Nothing shows that root made it, in a folder where the user can give
// any folder of root's that name: no run clears it. Neither it nor a lock file the run made but had not
// given to the user yet (root's, 0600, which the user cannot open) keeps a later run out.
TEST_F(ElevatedRunTest, WhatARunCutShortLeftInTheDataFolderKeepsNoOneOut) {
    const fs::path target = users_own_target();
    write_config(home / "sets" / "A.conf", target);
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const fs::path place = home / "data" / (".quendrel-making-" + std::to_string(ended) + "-0");
    fs::create_directory(place);
    own(place, 0, 0, 0700);
    write_text(place / "switch.lock", "");
    own(place / "switch.lock", 0, 0, 0600);
    write_text(home / "data" / "switch.lock", "");
    own(home / "data" / "switch.lock", 0, 0, 0600);

    const ElevatedRun users_own = run_as_user("4");
    EXPECT_EQ(users_own.exit_code, 0) << users_own.report;
    EXPECT_EQ(read_text(target), "A");
    struct stat lock {};
    ASSERT_EQ(::stat((home / "data" / "switch.lock").c_str(), &lock), 0);
    EXPECT_EQ(lock.st_uid, nobody);

    ASSERT_EQ(run_elevated(home / "data", "3").exit_code, 0);
    EXPECT_EQ(read_text(target), "user's original");
    EXPECT_TRUE(fs::exists(place / "switch.lock"));
    ASSERT_EQ(::stat((home / "data" / "switch.lock").c_str(), &lock), 0);
    EXPECT_EQ(lock.st_uid, nobody);
}

// A folder of root's in the data folder (as tools run as root leave them in a home), renamed by the user
// to the name a run's private place has: the run with administrator rights empties and removes nothing
// of it, and switches.
TEST_F(ElevatedRunTest, AFolderOfRootsGivenAPrivatePlacesNameIsLeftWhole) {
    write_config(home / "sets" / "A.conf");
    const fs::path renamed = home / "data" / ".quendrel-making-99999999-0";
    write_text(renamed / "root's.conf", "root's own");
    own(renamed / "root's.conf", 0, 0, 0600);
    fs::create_directory(renamed / "empty");
    own(renamed / "empty", 0, 0, 0700);
    own(renamed, 0, 0, 0700);
    const auto before = snapshot(renamed);
    const ElevatedRun run = run_elevated(home / "data");
    EXPECT_EQ(run.exit_code, 0) << run.report;
    EXPECT_EQ(read_text(system / "app.conf"), "A");
    ASSERT_TRUE(fs::is_directory(fs::symlink_status(renamed)));
    EXPECT_EQ(snapshot(renamed), before);
}

// The user's data files are read and written by the run for that user: one that is a link (to a file
// only root may read or write), another name of such a file (a hard link, which a kernel that does not
// protect hard links lets any user make), or another user's file is neither read nor replaced, and no
// message quotes what it holds.
TEST_F(ElevatedRunTest, ADataFileThatIsNotTheUsersAloneIsNeitherReadNorWritten) {
    write_text(root_only / "victim", "\"root's own\"");
    own(root_only / "victim", 0, 0, 0600);
    const struct {
        const char* name;
        std::function<void(const fs::path& data_file)> plant;
    } kinds[] = {
        {"link",
         [&](const fs::path& data_file) {
             fs::create_symlink(root_only / "victim", data_file);
             ASSERT_EQ(::lchown(data_file.c_str(), nobody, nogroup), 0);
         }},
        {"second name", [&](const fs::path& data_file) { fs::create_hard_link(root_only / "victim", data_file); }},
        {"another user's",
         [&](const fs::path& data_file) {
             write_text(data_file, "\"daemon's own\"");
             own(data_file, other_user, other_user, 0644);
         }},
    };
    for (const auto& kind : kinds) {
        for (const char* data_file : {"config.json", "state.json"}) {
            write_config(home / "sets" / "A.conf");
            const fs::path planted = home / "data" / data_file;
            fs::remove(planted);
            kind.plant(planted);
            const auto system_before = snapshot(system);
            const ElevatedRun run = run_elevated(home / "data");
            EXPECT_EQ(run.exit_code, 1) << kind.name << " " << data_file;
            EXPECT_NE(report_of(run).value("error", "").find(
                          "Could not read " + planted.native() +
                          ": This is no file of the user's alone (a link, a file with another name, or another "
                          "user's file); a run with administrator rights does not read it."),
                      std::string::npos)
                << run.report;
            EXPECT_EQ(run.report.find("own"), std::string::npos) << run.report;
            EXPECT_EQ(read_text(root_only / "victim"), "\"root's own\"") << kind.name << " " << data_file;
            EXPECT_EQ(snapshot(system), system_before) << kind.name << " " << data_file;
            EXPECT_TRUE(fs::exists(fs::symlink_status(planted))) << kind.name << " " << data_file;
            for (const auto& entry : fs::directory_iterator(home / "data"))
                EXPECT_EQ(entry.path().filename().native().find(".broken-"), std::string::npos) << entry.path();
            fs::remove(planted);
        }
    }
}

// The data folder is the user's: one of root's, a path that only leads to the user's by "..", or one
// reached through a link that every user could have swapped is refused before anything in it is read,
// and nothing is switched.
TEST_F(ElevatedRunTest, ADataFolderThatIsNotTheUsersIsRefused) {
    write_config(home / "sets" / "A.conf");
    const fs::path roots = tmp / "roots-data";
    fs::create_directories(roots);
    fs::copy_file(home / "data" / "config.json", roots / "config.json");
    const fs::path shared = tmp / "shared";
    fs::create_directories(shared);
    own(shared, 0, 0, 0777);
    fs::create_symlink(home / "data", shared / "data");
    ASSERT_EQ(::lchown((shared / "data").c_str(), nobody, nogroup), 0);
    // The user's own, but others can write to it: by its mode bits, or by its access list.
    const fs::path open = home / "open-data";
    const fs::path listed = home / "listed-data";
    for (const fs::path& folder : {open, listed}) {
        fs::create_directories(folder);
        fs::copy_file(home / "data" / "config.json", folder / "config.json");
        own(folder, nobody, nogroup, folder == open ? 0777 : 0700);
    }
    ASSERT_TRUE(set_access_entries(listed, "u:" + std::to_string(other_user) + ":rwx"));
    const struct {
        fs::path data;
        std::string said;
    } cases[] = {{roots, "--data-dir=" + roots.native()},
                 {home / "sets" / ".." / "data", "--data-dir=" + (home / "sets" / ".." / "data").native()},
                 {shared / "data", "every user can write to it"},
                 {open, "The data folder " + open.native() + " cannot be used: every user can write to it."},
                 {listed, "The data folder " + listed.native() + " cannot be used: the user daemon can write to it."}};
    for (const auto& c : cases) {
        const auto system_before = snapshot(system);
        const ElevatedRun run = run_elevated(c.data);
        EXPECT_EQ(run.exit_code, 1) << c.data;
        EXPECT_NE(report_of(run).value("error", "").find(c.said), std::string::npos) << run.report;
        EXPECT_EQ(snapshot(system), system_before) << c.data;
        EXPECT_FALSE(fs::exists(c.data / "state.json")) << c.data;
    }
}

// An elevated run never copies a live file back into a set, even asked without --skip-edits: it
// switches over the edit, and the set's file stays as the user left it.
TEST_F(ElevatedRunTest, AnEditIsNeverCopiedBackIntoTheSet) {
    write_config(home / "sets" / "A.conf");
    ASSERT_EQ(run_elevated(home / "data").exit_code, 0);
    ASSERT_EQ(read_text(system / "app.conf"), "A");
    write_text(system / "app.conf", "edited by root");
    const ElevatedRun run = run_elevated(home / "data", "3", false);
    EXPECT_EQ(run.exit_code, 0) << run.report;
    EXPECT_EQ(read_text(system / "app.conf"), "system original");
    EXPECT_EQ(read_text(home / "sets" / "A.conf"), "A");
}

// What the run tells besides its outcome (here: the damaged state.json it set aside) reaches its
// starter as notes, naming the data folder as the starter gave it: the path the run reached it through
// is gone once the run ends.
TEST_F(ElevatedRunTest, WhatItToldOnTheWayReachesTheStarterAsNotes) {
    write_config(home / "sets" / "A.conf");
    const fs::path state = home / "data" / "state.json";
    write_text(state, "{ damaged");
    own(state, nobody, nogroup, 0600);
    const ElevatedRun run = run_elevated(home / "data");
    ASSERT_EQ(run.exit_code, 0) << run.report;
    EXPECT_EQ(read_text(system / "app.conf"), "A");
    const auto notes = report_of(run).value("notes", nlohmann::json::array());
    ASSERT_EQ(notes.size(), 1u) << run.report;
    const std::string note = notes[0].get<std::string>();
    EXPECT_TRUE(note.starts_with(state.native() + " was corrupted")) << note;
    EXPECT_NE(note.find(" moved to " + state.native() + ".broken-"), std::string::npos) << note;
}

// A failure names the data folder as the starter gave it too.
TEST_F(ElevatedRunTest, ItsFailureNamesTheDataFolderAsGiven) {
    fs::create_directory(home / "data" / "config.json");
    own(home / "data" / "config.json", nobody, nogroup, 0700);
    const ElevatedRun run = run_elevated(home / "data");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(report_of(run).value("error", "").find((home / "data" / "config.json").native()), std::string::npos)
        << run.report;
    EXPECT_EQ(run.report.find("/proc/"), std::string::npos) << run.report;
}

// A message that holds a byte that is not UTF-8 still reaches the starter, the byte replaced.
TEST_F(ElevatedRunTest, AReportWithBytesThatAreNotUtf8ReachesItsStarter) {
    const fs::path data = tmp / "data-\xff";
    write_text(data, "a file where the data folder should be");
    const ElevatedRun run = run_elevated(data);
    EXPECT_EQ(run.exit_code, 1);
    const auto report = report_of(run);
    EXPECT_EQ(report.value("exit_code", 0), 1);
    EXPECT_NE(report.value("error", "").find("data-\xEF\xBF\xBD"), std::string::npos) << run.report;
}

}  // namespace
}  // namespace quendrel::testing
