// A folder above the targets, in a folder every user can write, is swapped for a link to another
// user's folder at every step in turn: of a switch (its clean-up included), of its undo, of a recovery
// after a crash. Whoever switches, root or an unprivileged user, nothing in the other folder is
// written, read or removed, and the user's original survives in the user's own tree.

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fake/fake_termination.h"
#include "platform/fake/faulty_context.h"
#include "support/local_users.h"
#include "support/root_cases.h"
#include "support/temp_folder.h"
#include "switcher/switch_journal_file.h"
#include "switching.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr Id program_id = 10, z_set = 4, a_set = 5;

enum class Phase { Switch, Undo, RecoveryMidway, RecoveryPlaced };

struct Sweep {
    Phase phase;
    bool as_nobody;
};

std::string name_of(const ::testing::TestParamInfo<Sweep>& info) {
    const char* phases[] = {"Switch", "Undo", "RecoveryMidway", "RecoveryPlaced"};
    return std::string(phases[static_cast<int>(info.param.phase)]) + (info.param.as_nobody ? "AsNobody" : "AsRunner");
}

void give_tree(const fs::path& root, uid_t owner) {
    ::lchown(root.c_str(), owner, owner);
    for (const auto& entry : fs::recursive_directory_iterator(root)) ::lchown(entry.path().c_str(), owner, owner);
}

// The user's tree and another user's folder, made anew for every step.
class Trees {
public:
    explicit Trees(const fs::path& root) : root_(root) {}

    fs::path proj() const { return root_ / "shared" / "proj"; }
    fs::path moved() const { return root_ / "shared" / "proj.moved"; }
    fs::path outside() const { return root_ / "outside"; }

    // The other user's folder, made once by whoever runs the test: everything a diverted switch could
    // take, a live file, a folder and a backup. Writable by the user who switches: the permissions
    // alone would not keep a diverted switch out.
    void make_outside() const {
        write_text(outside() / "app.ini", "outside");
        write_text(outside() / "prof" / "p.txt", "outside prof");
        write_text(outside() / ".quendrel" / "app.ini.bakbv", "outside backup");
        write_text(outside() / ".quendrel" / "app.ini.old", "outside helper");
        if (::geteuid() == 0) give_tree(outside(), other_user);
        ::chmod(outside().c_str(), 0777);
        ::chmod((outside() / ".quendrel").c_str(), 0777);
    }

    // The user's tree, made anew for every step by the user who switches: set Z is live for the file,
    // the original for the folder.
    void make(const CoreContext& user) const {
        fs::remove_all(root_ / "shared");
        fs::remove_all(root_ / "sets");
        write_text(proj() / "app.ini", "original");
        write_text(proj() / "prof" / "p.txt", "original prof");
        write_text(root_ / "sets" / "Z.ini", "Z");
        write_text(root_ / "sets" / "A.ini", "A");
        write_text(root_ / "sets" / "Aprof" / "p.txt", "A prof");
        ::chmod((root_ / "shared").c_str(), 0777);
        const FaultyContext without_flushes(user);
        State state;
        const auto to_z = switch_items({SwitchItem{proj() / "app.ini", std::nullopt, z(), 1, TargetKind::File, false},
                                        SwitchItem{proj() / "prof", std::nullopt, std::nullopt, 2, TargetKind::Folder, false}},
                                       state, StateChange{program_id, z_set, "Game", "Z"}, programs(),
                                       without_flushes.core());
        if (!to_z) throw std::runtime_error(to_z.error().message);
    }

    // The program as config.json holds it, which a journal must match to be carried out.
    std::vector<Program> programs() const {
        return {Program{program_id,
                        "Game",
                        {{1, (proj() / "app.ini").native(), TargetKind::File}, {2, (proj() / "prof").native(), TargetKind::Folder}},
                        {{3, "Default", std::nullopt, {}},
                         {z_set, "Z", std::nullopt, {{1, z().native()}}},
                         {a_set, "A", std::nullopt,
                          {{1, (root_ / "sets" / "A.ini").native()}, {2, (root_ / "sets" / "Aprof").native()}}}}}};
    }

    fs::path z() const { return root_ / "sets" / "Z.ini"; }

    std::vector<SwitchItem> to_a() const {
        return {SwitchItem{proj() / "app.ini", z(), root_ / "sets" / "A.ini", 1, TargetKind::File, false},
                SwitchItem{proj() / "prof", std::nullopt, root_ / "sets" / "Aprof", 2, TargetKind::Folder, false}};
    }

    // The other user moves the user's folder away and puts a link to their own in its place.
    void swap() const {
        std::error_code ignored;
        fs::rename(proj(), moved(), ignored);
        if (!ignored) fs::create_symlink(outside(), proj(), ignored);
    }

    // The user finds the folder swapped and puts it back.
    void put_back() const {
        if (!fs::is_symlink(fs::symlink_status(proj())) || !fs::exists(moved())) return;
        fs::remove(proj());
        fs::rename(moved(), proj());
    }

    // What went wrong after a step: anything changed outside, an original lost, the other user's
    // content taken into the user's tree.
    std::vector<std::string> problems(const TreeSnapshot& outside_before, bool switched) const {
        std::vector<std::string> found;
        if (snapshot(outside()) != outside_before) found.push_back("the other user's folder changed");
        const fs::path real = fs::exists(moved()) ? moved() : proj();
        const auto holds = [&](const fs::path& live, const fs::path& backup, const std::string& text) {
            return (fs::is_regular_file(live) && read_text(live) == text) ||
                   (fs::is_regular_file(backup) && read_text(backup) == text);
        };
        if (!holds(real / "app.ini", real / ".quendrel" / "app.ini.bakbv", "original"))
            found.push_back("the original file is lost");
        if (!holds(real / "prof" / "p.txt", real / ".quendrel" / "prof.bakbv" / "p.txt", "original prof"))
            found.push_back("the original folder is lost");
        if (switched && !(read_text(real / "app.ini") == "A" && read_text(real / "prof" / "p.txt") == "A prof"))
            found.push_back("the switch said it succeeded, but set A is not live");
        for (const auto& [name, entry] : snapshot(real)) {
            if (entry.find("outside") != std::string::npos) found.push_back(name + " holds the other user's content");
        }
        return found;
    }

private:
    fs::path root_;
};

// The call that `op` on `path` is, counted from 1, in the calls of a reference run.
std::size_t call_number(const std::vector<FileOpCall>& calls, FileOp op, const fs::path& path) {
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].op == op && calls[i].path == path) return i + 1;
    }
    ADD_FAILURE() << "no such call: " << path;
    return 0;
}

class SwappedFolder {
public:
    SwappedFolder(const Trees& trees, Phase phase) : trees_(trees), phase_(phase) {}

    // Every step in turn; the problems of each, told by step. Run by the user who switches, with that
    // user's identity.
    std::vector<std::string> sweep() {
        const CoreContext as_user{system_clock(), switch_context().files, testing::unrequested_termination(),
                                  switch_data_folder()};
        user_ = &as_user;
        const std::size_t steps = reference_steps();
        std::vector<std::string> found;
        if (steps < 10) found.push_back("only " + std::to_string(steps) + " steps");
        for (std::size_t step = 1; step <= steps; ++step) {
            for (const std::string& problem : run_step(step)) found.push_back("step " + std::to_string(step) + ": " + problem);
        }
        return found;
    }

private:
    bool recovering() const { return phase_ == Phase::RecoveryMidway || phase_ == Phase::RecoveryPlaced; }

    // A switch to set A; undone when the last placing step fails (the folder that was live moved aside).
    Result<SwitchOutcome, SwitchError> switch_to_a(FaultyContext& ops) {
        if (phase_ == Phase::Undo) ops->fail_matching(FileOp::Rename, trees_.proj() / ".quendrel" / "prof.new", EIO);
        State state;
        return switch_items(trees_.to_a(), state, StateChange{program_id, a_set, "Game", "A"}, trees_.programs(),
                            ops.core());
    }

    // The switch stops for good at the crash point of the phase.
    void crash(std::size_t at) {
        FaultyContext ops(*user_);
        ops->cut_power_at(at);
        (void)switch_to_a(ops);
    }

    // The number of calls that the swept part takes, and for a recovery where its switch stops.
    std::size_t reference_steps() {
        trees_.make(*user_);
        if (!recovering()) {
            FaultyContext ops(*user_);
            (void)switch_to_a(ops);
            return ops->call_count();
        }
        {
            FaultyContext ops(*user_);
            (void)switch_to_a(ops);
            const auto calls = ops->calls();
            crash_at_ = phase_ == Phase::RecoveryMidway
                            ? call_number(calls, FileOp::Exchange, trees_.proj() / ".quendrel" / "prof.new") + 1
                            : call_number(calls, FileOp::RemoveFile, switch_data_folder() / journal_file_name) + 1;
        }
        trees_.make(*user_);
        crash(crash_at_);
        FaultyContext ops(*user_);
        (void)SwitchSession::open(ops.core());
        return ops->call_count();
    }

    std::vector<std::string> run_step(std::size_t step) {
        trees_.make(*user_);
        const auto outside_before = snapshot(trees_.outside());
        if (recovering()) crash(crash_at_);
        FaultyContext ops(*user_);
        ops->before_call(step, [this] { trees_.swap(); });
        bool switched = false;
        if (recovering()) {
            (void)SwitchSession::open(ops.core());
        } else {
            switched = switch_to_a(ops).ok();
        }
        ops->clear_faults();
        // Whatever a failed recovery left, the next start may settle; it must not reach outside either.
        (void)SwitchSession::open(ops.core());
        // A journal that could not be settled while the folder was swapped stays for a start after the
        // user has put the folder back.
        trees_.put_back();
        (void)SwitchSession::open(ops.core());
        return trees_.problems(outside_before, switched);
    }

    Trees trees_;
    Phase phase_;
    std::size_t crash_at_ = 0;
    const CoreContext* user_ = nullptr;  // while a sweep runs
};

// Runs `sweep` as `user`, in a process of its own when that is not this process's user.
std::vector<std::string> problems_as(uid_t user, const std::function<std::vector<std::string>()>& sweep) {
    if (user == ::geteuid()) return sweep();
    int output[2];
    if (::pipe(output) != 0) return {"no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(output[0]);
        // The data folder of this test program becomes the user's, with its files, as theirs would be.
        give_tree(switch_data_folder(), user);
        if (::chown(switch_data_folder().c_str(), user, user) != 0 || ::setgroups(0, nullptr) != 0 ||
            ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0)
            ::_exit(2);
        std::string text;
        try {
            for (const std::string& problem : sweep()) text += problem + "\n";
        } catch (const std::exception& error) {
            text = std::string("the sweep stopped: ") + error.what() + "\n";
        }
        (void)!::write(output[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(output[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::vector<std::string> problems;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) problems.push_back("the sweep as the user did not run through");
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        problems.push_back(text.substr(start, end - start));
    return problems;
}

class SwappedFolderSweep : public ::testing::TestWithParam<Sweep> {};

TEST_P(SwappedFolderSweep, NothingOutsideTheUsersTreeIsTouchedAndTheOriginalSurvives) {
    if (GetParam().as_nobody && ::geteuid() != 0) GTEST_SKIP() << "switching as another user needs root";
    TempFolder root;
    const uid_t user = GetParam().as_nobody ? nobody : ::geteuid();
    const Trees trees(root.path());
    trees.make_outside();
    keep_config_on_disk(trees.programs());
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    if (user != ::geteuid()) {
        ASSERT_EQ(::chown(root.path().c_str(), user, user), 0);
    }
    SwappedFolder swapped(trees, GetParam().phase);
    const auto problems = problems_as(user, [&] { return swapped.sweep(); });
    std::string all;
    for (const std::string& problem : problems) all += problem + "\n";
    EXPECT_TRUE(problems.empty()) << all;
    keep_config_on_disk({});
    if (!GetParam().as_nobody) skip_unless_root_ran_all("the folder outside given to another user");
}

INSTANTIATE_TEST_SUITE_P(EveryPhase, SwappedFolderSweep,
                         ::testing::Values(Sweep{Phase::Switch, false}, Sweep{Phase::Undo, false},
                                           Sweep{Phase::RecoveryMidway, false}, Sweep{Phase::RecoveryPlaced, false},
                                           Sweep{Phase::Switch, true}, Sweep{Phase::Undo, true},
                                           Sweep{Phase::RecoveryMidway, true}, Sweep{Phase::RecoveryPlaced, true}),
                         name_of);

}  // namespace
}  // namespace quendrel::testing
