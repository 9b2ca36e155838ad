// A switch removes only what it made, or moved aside itself, at its helpers' names: told by identity,
// looked at right before. Here the user, whose managed folder holds the backups of two folder targets
// that only the switch's runner can change, moves the switch's own entry aside at a chosen step and
// puts the other target's backup at its name (a folder the user could never empty): in the clean-up
// after the answer, in the rollback, when a staged copy is made again after the edit question, and when
// the next start undoes or finishes a switch cut short. That backup stays whole, with its modes, and
// what the switch or the next start says names it. As root for the user (a switch with administrator
// rights, the swap made by a process of the user's) and as the user's own run.

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/fake/fake_termination.h"
#include "platform/fake/faulty_context.h"
#include "support/local_users.h"
#include "support/temp_folder.h"
#include "switcher/switch_journal_file.h"
#include "switching.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr Id program_id = 30, one_id = 31, two_id = 32, default_set = 33, a_set = 34, b_set = 35;

// Runs `change` as `user`: in a process of that user's where it is not this process's.
bool as_user(uid_t user, const std::function<bool()>& change) {
    if (user == ::geteuid()) return change();
    const pid_t child = ::fork();
    if (child == 0) {
        const bool became = ::setgroups(0, nullptr) == 0 && ::setgid(nogroup) == 0 && ::setuid(user) == 0;
        ::_exit(became && change() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Two folder targets of "Game", "one" and "two", both at set A, so that the managed folder holds their
// originals as backups. In the run as root for the user, the targets and their backups are root's, in a
// folder and managed folder of the user's.
class World {
public:
    explicit World(bool as_root_for_user) : user_(as_root_for_user ? nobody : ::geteuid()) {
        EXPECT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
        for (const char* target : {"one", "two"}) {
            write_text(app() / target / "x.conf", std::string(target) + "'s original");
            write_text(dir_ / "A" / target / "x.conf", std::string("A ") + target);
            write_text(dir_ / "B" / target / "x.conf", std::string("B ") + target);
        }
        if (as_root_for_user) {
            EXPECT_EQ(::chown(app().c_str(), nobody, nogroup), 0);
            files_ = make_system_file_ops(CreatedEntryOwner::FolderOwner);
            core_ = std::make_unique<CoreContext>(CoreContext{.clock = system_clock(),
                                                              .files = *files_,
                                                              .termination = testing::unrequested_termination(),
                                                              .data_folder = switch_data_folder(),
                                                              .identity = {nobody, true}});
        }
        keep_config_on_disk(programs());
        State state;
        const auto at_a = switch_items({item("one", std::nullopt, "A"), item("two", std::nullopt, "A")}, state,
                                       {program_id, a_set, "Game", "A"}, programs(), core());
        EXPECT_TRUE(at_a) << (at_a ? "" : at_a.error().message);
        twos_backup_ = snapshot(managed() / "two.bakbv");
        twos_backup_itself_ = describe_entry(managed() / "two.bakbv");
    }

    const CoreContext& core() const { return core_ ? *core_ : switch_context(); }
    fs::path app() const { return dir_ / "app"; }
    fs::path managed() const { return app() / ".quendrel"; }

    // The switch of "one" from A to B, with `ops` for its steps and `before_placing` between staging
    // and placing; nothing when it succeeded, else its error.
    std::optional<std::string> switch_one_to_b(FaultyContext& ops, const BeforePlacing& before_placing = {}) const {
        auto session = SwitchSession::open(ops.core());
        if (!session) return session.error();
        State state;
        state.active[program_id] = a_set;
        auto switched = cleaned_up(switch_and_record(session.value(), {item("one", "A", "B")}, programs(),
                                                     {program_id, b_set, "Game", "B"}, state, before_placing));
        if (!switched) return switched.error().message;
        return std::nullopt;
    }

    // What the next start settled.
    std::vector<std::string> next_start() const {
        const auto session = SwitchSession::open(core());
        EXPECT_TRUE(session) << (session ? "" : session.error());

        return session ? session.value().recovered() : std::vector<std::string>{};
    }

    // The user moves the switch's own entry at `name` aside and puts the backup of "two" there.
    bool swap_in_twos_backup(const std::string& name) const {
        const fs::path own = managed() / name, aside = managed() / "moved-aside", twos = managed() / "two.bakbv";
        return as_user(user_, [&] {
            return std::rename(own.c_str(), aside.c_str()) == 0 && std::rename(twos.c_str(), own.c_str()) == 0;
        });
    }

    // Whether the backup of "two" is at `name` as it was, every entry with its mode and content.
    bool holds_twos_backup(const std::string& name) const {
        const fs::path at = managed() / name;
        return fs::is_directory(fs::symlink_status(at)) && describe_entry(at) == twos_backup_itself_ &&
               snapshot(at) == twos_backup_;
    }

private:
    std::vector<Program> programs() const {
        const auto versions = [&](const char* set) {
            return std::vector<Alternative>{{one_id, (dir_ / set / "one").native()}, {two_id, (dir_ / set / "two").native()}};
        };
        return {Program{program_id,
                        "Game",
                        {{one_id, (app() / "one").native(), TargetKind::Folder},
                         {two_id, (app() / "two").native(), TargetKind::Folder}},
                        {{default_set, "Default", std::nullopt, {}},
                         {a_set, "A", std::nullopt, versions("A")},
                         {b_set, "B", std::nullopt, versions("B")}}}};
    }

    SwitchItem item(const char* target, std::optional<const char*> from, const char* to) const {
        const auto version = [&](const char* set) { return std::optional<fs::path>(dir_ / set / target); };
        return SwitchItem{app() / target, from ? version(*from) : std::nullopt, version(to),
                          std::string(target) == "one" ? one_id : two_id, TargetKind::Folder, false};
    }

    TempFolder dir_;
    uid_t user_;
    std::unique_ptr<FileOps> files_;
    std::unique_ptr<CoreContext> core_;
    TreeSnapshot twos_backup_;
    std::string twos_backup_itself_;
};

struct Step {
    const char* name;
    std::string swapped;  // the switch's own entry that the user replaces
    // The switch with the swap made at the step, and the next start: everything said.
    std::function<std::vector<std::string>(const World&)> run;
};

std::vector<std::string> said(const std::optional<std::string>& error, std::vector<std::string> then) {
    if (error) then.insert(then.begin(), *error);
    return then;
}

const Step steps[] = {
    {"the_clean_up_after_the_answer", "one.old",
     [](const World& world) {
         FaultyContext ops(world.core());
         // Placed and recorded: the journal that waited to go goes, and the clean-up follows.
         ops->before_matching(FileOp::RemoveFile, world.core().journals() / journal_file_name,
                              [&] { EXPECT_TRUE(world.swap_in_twos_backup("one.old")); });
         const auto error = world.switch_one_to_b(ops);
         EXPECT_FALSE(error) << *error;
         EXPECT_TRUE(journal_left(world.core()));  // for the next start to name what it left
         return said(error, world.next_start());
     }},
    {"the_rollback", "one.new",
     [](const World& world) {
         FaultyContext ops(world.core());
         const fs::path staged = world.managed() / "one.new";
         ops->before_matching(FileOp::Exchange, staged, [&] { EXPECT_TRUE(world.swap_in_twos_backup("one.new")); });
         ops->fail_matching(FileOp::Exchange, staged, EIO);
         const auto error = world.switch_one_to_b(ops);
         EXPECT_TRUE(error);
         return said(error, world.next_start());
     }},
    {"the_copy_made_again_after_the_edit_question", "one.new",
     [](const World& world) {
         FaultyContext ops(world.core());
         const BeforePlacing edits_copied_into_b = [&]() -> Result<EditsSettled, SwitchError> {
             EXPECT_TRUE(world.swap_in_twos_backup("one.new"));
             return EditsSettled{{world.app().parent_path() / "B" / "one"}, {}};
         };
         const auto error = world.switch_one_to_b(ops, edits_copied_into_b);
         EXPECT_TRUE(error);
         return said(error, world.next_start());
     }},
    // Cut short while it copied, before its journal could name the copy: the copy is told by its birth,
    // since the switch began, which the backup put in its place, born well before, does not share.
    {"the_undo_at_the_next_start", "one.new",
     [](const World& world) {
         std::this_thread::sleep_for(std::chrono::milliseconds(300));
         {
             FaultyContext ops(world.core());
             ops->before_matching(FileOp::SetMode, world.managed() / "one.new", [&ops] { ops->stop_at(1); });
             EXPECT_TRUE(world.switch_one_to_b(ops));
         }
         EXPECT_TRUE(world.swap_in_twos_backup("one.new"));
         return world.next_start();
     }},
    {"the_clean_up_at_the_next_start", "one.old",
     [](const World& world) {
         {
             FaultyContext ops(world.core());
             ops->before_matching(FileOp::RemoveFile, world.core().journals() / journal_file_name,
                                  [&ops] { ops->stop_at(1); });
             EXPECT_FALSE(world.switch_one_to_b(ops));
         }
         EXPECT_TRUE(world.swap_in_twos_backup("one.old"));
         return world.next_start();
     }},
};

struct Runner {
    const char* name;
    bool as_root_for_user;
};

class MadeEntries : public ::testing::TestWithParam<Runner> {};

TEST_P(MadeEntries, WhatTheUserPutsAtAnEntrysNameIsLeftAndNamed) {
    if (GetParam().as_root_for_user && ::geteuid() != 0) GTEST_SKIP() << "a run as root for a user needs root";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const World world(GetParam().as_root_for_user);
        const std::vector<std::string> told = step.run(world);
        EXPECT_TRUE(world.holds_twos_backup(step.swapped));
        const std::string named =
            (world.managed() / step.swapped).native() + " was left as it is: it is not what the switch put there.";
        EXPECT_TRUE(std::ranges::any_of(told, [&](const std::string& text) { return text.find(named) != std::string::npos; }))
            << ::testing::PrintToString(told);
        // Nor is it said to be among what was cleared.
        EXPECT_FALSE(std::ranges::any_of(told, [&](const std::string& text) {
            return text.starts_with("What the switch had left behind was cleared") &&
                   text.find(step.swapped) != std::string::npos;
        })) << ::testing::PrintToString(told);
        EXPECT_FALSE(journal_left(world.core()));
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, MadeEntries,
                         ::testing::Values(Runner{"AsRootForTheUser", true}, Runner{"AsTheUsersOwnRun", false}),
                         [](const ::testing::TestParamInfo<Runner>& info) { return info.param.name; });

// A copy of a read-only folder takes the write bit it needs to be moved into place: only that copy.
// A folder put at the copy's name once it is made keeps its mode, and the switch stops, naming it.
TEST(MadeEntry, OnlyTheCopyMadeIsLentTheWriteBit) {
    TempFolder dir;
    write_text(dir / "app" / "prof" / "x.conf", "original");
    write_text(dir / "A" / "prof" / "x.conf", "A");
    write_text(dir / "other" / "y.conf", "another's");
    for (const fs::path& read_only : {dir / "A" / "prof", dir / "other"}) ASSERT_EQ(::chmod(read_only.c_str(), 0555), 0);
    const fs::path copy = dir / "app" / ".quendrel" / "prof.new";
    FaultyContext ops(switch_context());
    ops->before_matching(FileOp::OpenFolder, copy, [&] {
        // A read-only folder moves into another folder only with write permission of its own.
        fs::rename(copy, copy.parent_path() / "moved-aside");
        fs::permissions(dir / "other", fs::perms::owner_write, fs::perm_options::add);
        fs::rename(dir / "other", copy);
        fs::permissions(copy, fs::perms::owner_write, fs::perm_options::remove);
    });
    const auto switched = switch_items(
        {SwitchItem{dir / "app" / "prof", std::nullopt, dir / "A" / "prof", 1, TargetKind::Folder, false}}, ops.core());
    ASSERT_FALSE(switched);
    EXPECT_EQ(describe_entry(copy), "folder " + std::to_string(0555) + " ");
    EXPECT_EQ(read_text(copy / "y.conf"), "another's");
    EXPECT_NE(switched.error().message.find(copy.native() + " was left as it is"), std::string::npos)
        << switched.error().message;
    EXPECT_EQ(read_text(dir / "app" / "prof" / "x.conf"), "original");
}

}  // namespace
}  // namespace quendrel::testing
