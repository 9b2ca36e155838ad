// Every call of a switch from the command line stopped (as by a kill) or failed with an error number,
// one case each, then the next start, a second stop at a call of that start's recovery, and a switch
// to Default. Whatever happened, the sets hold what they held (or the edits the user said Yes to), each
// target holds wholly its old or wholly its new version, state.json names what is live, exit 0 comes
// only with every target switched, Default gives the originals back, and nothing is left behind that
// no message names. Every journal ends in a decision: none is left that later starts do not settle,
// and none is set aside but a damaged one. The originals are files and folders, or links to them; the
// set switched to may be taken out of config.json before the next start. Between the stop and the next
// start, a scenario may have the program's file system mounted again under another device number, or
// the journal left damaged (emptied or zero-filled): then too, or where the damaged journal leaves
// helpers it cannot show to be copies (an original that no switch finds, a copy half made), the
// program waits over the journal, naming every helper that holds an original and none that holds a
// set's version, and no switch of it says it succeeded. One set is made as a copy of the originals, as
// "Copy" makes a set's version. The test suite runs a sample of the calls; QUENDREL_FULL_SWEEP=1 takes
// every one (scripts/sweep).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "paths/managed_folder.h"
#include "platform/fake/fake_termination.h"
#include "platform/fake/faulty_file_ops.h"
#include "support/case_name.h"
#include "support/loop_mount.h"
#include "sweep_faults.h"
#include "sweep_world.h"
#include "switcher/switch_journal_file.h"
#include "switcher/switch_session.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

// How the user drops the edits of the live files of `from`, which their program saved as new files
// renamed over the old ones.
enum class DroppedBy { Nothing, No, SkipEdits };

// What befalls the program's files between the stop and the next start, where a journal is left.
enum class Between {
    Nothing,
    Remount,        // its file system is mounted again from another loop device: another device number
    JournalDamaged  // the journal is emptied, or zero-filled, in turn
};

struct SweepScenario {
    const char* name;
    Id from;
    Id to;
    bool yes;  // the live files of `from` were edited, and the user answers Yes: copy them back first
    // state.json comes back as it was while this set was live, though `from` is (0: it stays true), and
    // the user answers Yes to any question.
    Id stale_state = 0;
    DroppedBy renamed_edits = DroppedBy::Nothing;
    Between between = Between::Nothing;
    Originals originals = Originals::Plain;
    bool to_removed = false;  // `to` is taken out of config.json after the switch, before the next start
};

// What a target's versions are: the file's bytes and the folder's tree, as SweepWorld tells them.
struct Versions {
    std::string file;
    TreeSnapshot folder;
    bool operator==(const Versions&) const = default;
};

Versions live_versions(const SweepWorld& world) { return {world.file_live(), world.folder_live()}; }

Versions versions_of(const SweepWorld& world, Id set, const Versions& originals) {
    if (set == sweep_default) return originals;
    const fs::path folder = world.set_folder(set == sweep_a ? "A" : "B");
    return {"file " + read_text(folder / "a.ini"), snapshot(folder / "prof")};
}

struct CaseResult {
    std::vector<std::string> problems;
    std::string where;  // the call the fault met: its operation and path
    std::size_t switch_calls = 0;
    std::size_t recovery_calls = 0;
    bool journal_left = false;
    bool journal_kept = false;  // a damaged one, kept where an original may be at a helper's name
    std::vector<FileOpCall> log;
    std::vector<std::string> notes;  // every message the runs showed, and what the next start settled
    fs::path root;                   // the world's folder
};

// What every case of a scenario is checked against, taken from the world as it was made.
struct Expected {
    Versions originals;
    // The program's folder after switches to A and back to Default that nothing failed: the originals,
    // and their backups as the program keeps them.
    TreeSnapshot app_after_default;
};

class SweepCase {
public:
    // The world is made on `disk` where the scenario mounts it again, else in the temporary folder.
    // `number` counts the cases of a scenario: a damaged journal is emptied in one, zero-filled in the next.
    SweepCase(const SweepScenario& scenario, const Expected& expected, LoopMount* disk = nullptr, std::size_t number = 0)
        : scenario_(scenario),
          expected_(expected),
          disk_(disk),
          number_(number),
          world_(scenario.originals, disk ? disk->path() : fs::temp_directory_path()) {}

    CaseResult run(const Fault& fault) {
        if (!prepare()) return std::move(result_);
        sets_before_ = snapshot(world_.sets());
        old_ = live_versions(world_);
        new_ = versions_of(world_, scenario_.to, expected_.originals);
        switch_with(fault);
        befall();
        if (scenario_.to_removed) world_.remove_set(scenario_.to);
        if (next_start(fault.recovery_stop)) {
            settled_by_later_starts();
            back_to_default();
        } else {
            kept_for_checking();
        }
        result_.notes = notes_;
        return std::move(result_);
    }

private:
    void problem(const std::string& what) { result_.problems.push_back(what); }

    // `from` live, by a switch nothing fails, with state.json as the scenario has it; the edits made that
    // the user will say Yes to, or that their program saved by renames.
    bool prepare() {
        const auto switched = [&](Id set) {
            if (world_.activate(set).code == 0) return true;
            problem("the scenario could not be prepared");
            return false;
        };
        std::optional<std::string> stale;
        if (scenario_.stale_state) {
            if (!switched(scenario_.stale_state)) return false;
            stale = read_text(world_.data() / "state.json");
        }
        if (scenario_.from != sweep_default && !switched(scenario_.from)) return false;
        if (stale) write_text(world_.data() / "state.json", *stale);
        if (scenario_.yes) {
            write_text(world_.app() / "a.ini", "edited a\n");
            write_text(world_.app() / "prof" / "x" / "y.txt", "edited y\n");
        }
        if (scenario_.renamed_edits != DroppedBy::Nothing) save_every_live_file_by_rename();
        return true;
    }

    // Every file of the live targets saved anew, each as a new file renamed over it: none of the files
    // the switch copied is there any more.
    void save_every_live_file_by_rename() const {
        std::vector<fs::path> live{world_.app() / "a.ini"};
        for (const auto& entry : fs::recursive_directory_iterator(world_.app() / "prof")) {
            if (entry.is_regular_file()) live.push_back(entry.path());
        }
        for (const fs::path& file : live) save_by_rename(file, read_text(file) + "edited\n");
    }

    // Yes where the edits are copied back, or state.json is older than the files; No where the edits
    // are dropped that way.
    std::vector<BoxAnswer> answers() const {
        if (scenario_.yes || scenario_.stale_state) return {BoxAnswer::Yes};
        if (scenario_.renamed_edits == DroppedBy::No) return {BoxAnswer::No};
        return {};
    }
    bool skip_edits() const { return scenario_.renamed_edits == DroppedBy::SkipEdits; }
    bool edits_made() const { return scenario_.yes || scenario_.renamed_edits != DroppedBy::Nothing; }

    std::string live_text() const {
        const Versions live = live_versions(world_);
        const auto name = [&](const auto& what, const auto& old_one, const auto& new_one) -> std::string {
            return what == old_one ? "old" : what == new_one ? "new" : "neither";
        };
        return "a.ini " + name(live.file, old_.file, new_.file) + ", prof " + name(live.folder, old_.folder, new_.folder);
    }

    void switch_with(const Fault& fault) {
        FaultyFileOps ops(real_files());
        arm(ops, world_.root(), fault);
        const CommandLineRun run = world_.activate(scenario_.to, ops, answers(), skip_edits());
        result_.switch_calls = ops.call_count();
        error_injected_ = fault.error != 0;
        result_.root = world_.root();
        result_.log = ops.calls();
        const auto failed = std::ranges::find_if(result_.log, &FileOpCall::failed);
        if (failed != result_.log.end()) result_.where = op_name(failed->op) + " " + failed->path.string();
        notes_.insert(notes_.end(), run.texts.begin(), run.texts.end());
        const bool fault_free = fault.call == 0 && !fault.match && fault.error == 0;
        if (fault_free && !edits_made() && run.asked_about_edits) problem("the switch asked about edits nobody made");

        const Versions live = live_versions(world_);
        if (live.file != old_.file && live.file != new_.file) problem("after the switch, a.ini holds neither version");
        if (live.folder != old_.folder && live.folder != new_.folder)
            problem("after the switch, prof holds neither version");
        const bool killed = (fault.call || fault.match) && !fault.error;
        if (killed || run.code != 0) return;
        if (live != new_) problem("exit 0, but " + live_text());
        if (world_.active_on_disk() != scenario_.to) problem("exit 0, but state.json does not name the set");
    }

    // What the scenario has befall the files between the stop and the next start, where a journal is
    // left.
    void befall() {
        if (!journal_in(world_)) return;
        if (scenario_.between == Between::Remount && !disk_->mount_under_another_device())
            problem("the file system could not be mounted again: " + disk_->unavailable().value_or(""));
        if (scenario_.between != Between::JournalDamaged) return;
        const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), world_.data()};
        const auto found = find_journal(core);
        if (!found || !found.value()) return;
        const fs::path file = found.value()->file;
        write_text(file, number_ % 2 == 0 ? std::string() : std::string(read_text(file).size(), '\0'));
    }

    // The next start, stopped at `stop` first when that is not 0, settles what the switch left: false
    // where the program waits over a damaged journal instead, saying why.
    bool next_start(std::size_t stop) {
        result_.journal_left = journal_in(world_);
        if (stop) {
            FaultyFileOps ops(real_files());
            ops.stop_at(stop);
            const CoreContext core{system_clock(), ops, testing::unrequested_termination(), world_.data()};
            (void)SwitchSession::open(core);
        }
        FaultyFileOps counting(real_files());
        const CoreContext core{system_clock(), counting, testing::unrequested_termination(), world_.data()};
        bool kept = false;
        const auto session = SwitchSession::open(core);
        if (!session) problem("the next start failed: " + shortened(session.error()));
        if (session) notes_.insert(notes_.end(), session.value().recovered().begin(), session.value().recovered().end());
        for (const WaitingJournal& waiting : session ? session.value().waiting() : std::vector<WaitingJournal>{}) {
            notes_.push_back(waiting.reason);
            if (scenario_.between == Between::JournalDamaged && waiting.program == sweep_program) kept = true;
            else problem("the next start left a journal waiting: " + shortened(waiting.reason));
        }
        result_.recovery_calls = counting.call_count();
        if (kept) return false;
        if (!journals_to_settle(world_).empty()) problem("a journal is left after a start that succeeded");
        // Without its journal, what the switch had put in place stays until a switch takes it back.
        if (journal_set_aside()) return true;

        const Versions live = live_versions(world_);
        if (live != old_ && live != new_) {
            problem("after the next start, " + live_text());
            return true;
        }
        const Id live_set = live == new_ ? scenario_.to : scenario_.from;
        const auto named = world_.active_on_disk();
        // A switch that did not happen leaves a state.json that was older than the files as it was.
        const bool stale_as_before = scenario_.stale_state && live == old_ && named == scenario_.stale_state;
        if (named != live_set && !stale_as_before) problem("after the next start, state.json does not name what is live");
        return true;
    }

    // Whatever the next start could not settle, a later one does: no journal stays for good, and none
    // but a damaged one is set aside with its switch neither finished nor undone.
    void settled_by_later_starts() {
        const CoreContext core{system_clock(), real_files(), testing::unrequested_termination(), world_.data()};
        for (int start = 0; start < 2 && !journals_to_settle(world_).empty(); ++start) (void)SwitchSession::open(core);
        for (const std::string& journal : journals_to_settle(world_))
            problem("the journal " + journal + " is left, and no later start settles it");
        if (scenario_.between != Between::JournalDamaged && journal_set_aside())
            problem("a journal was set aside, its switch neither finished nor undone");
    }

    // A start, stopped or not, has set a damaged journal aside.
    bool journal_set_aside() const {
        return std::ranges::any_of(fs::directory_iterator(world_.data()), [](const fs::directory_entry& entry) {
            return entry.path().filename().string().starts_with("switch-journal") &&
                   entry.path().filename().string().find(".broken-") != std::string::npos;
        });
    }

    // The program waits over the damaged journal: the reason names every helper that holds an original
    // and nothing it could have shown to be a copy (a helper holding a set's version as the sets are
    // now), the journal is still there, and no switch says it succeeded over it, nor changes anything,
    // Default's included.
    void kept_for_checking() {
        result_.journal_kept = true;
        if (journals_to_settle(world_).empty()) problem("the program waits over the journal, but it is gone");
        const fs::path managed = world_.app() / ".quendrel";
        bool anything_named = false;
        for (const auto& entry : fs::directory_iterator(managed)) {
            const bool named = named_in(notes_, entry.path().string());
            const bool holds_file = entry.is_regular_file() && "file " + read_text(entry.path()) == expected_.originals.file;
            const bool holds_folder = entry.is_directory() && snapshot(entry.path()) == expected_.originals.folder;
            const bool backup = entry.path().filename().string().ends_with(backup_suffix);
            if ((holds_file || holds_folder) && !backup && !named)
                problem("the program waits, but does not name where an original is: " + entry.path().filename().string());
            if (named && !holds_file && !holds_folder && holds_a_set_version(world_, entry.path()))
                problem("the program waits over a copy of a set's version: " + entry.path().filename().string());
            anything_named = anything_named || named;
        }
        if (!anything_named) problem("the program waits over the journal, and names no helper");
        const auto files = snapshot(world_.root());
        const CommandLineRun run = world_.activate(sweep_default);
        notes_.insert(notes_.end(), run.texts.begin(), run.texts.end());
        if (run.code == 0) problem("the switch to Default said it succeeded over a switch half made");
        if (snapshot(world_.root()) != files) problem("the switch to Default changed files over a switch half made");
    }

    void back_to_default() {
        const CommandLineRun run = world_.activate(sweep_default, world_.files(), answers(), skip_edits());
        notes_.insert(notes_.end(), run.texts.begin(), run.texts.end());
        if (run.code != 0)
            problem("the switch to Default failed: " + shortened(run.texts.empty() ? "" : run.texts.back()));
        if (!edits_made() && run.asked_about_edits) problem("the switch to Default asked about edits nobody made");
        if (live_versions(world_) != expected_.originals) problem("Default did not give the originals back");
        if (world_.active_on_disk() != sweep_default) problem("after Default, state.json does not name Default");
        for (const auto& found : differences(expected_.app_after_default, snapshot(world_.app()), notes_, true))
            problem("after Default, app/" + found);
        const TreeSnapshot sets = snapshot(world_.sets());
        const bool told = scenario_.yes || scenario_.stale_state;
        for (const auto& found : differences(sets_wanted(sets), sets, told ? notes_ : std::vector<std::string>{}))
            problem("set folder: " + found);
        if (scenario_.renamed_edits != DroppedBy::Nothing) find_dropped_edits_kept();
    }

    // The user dropped the edits: nothing holds them any more, unless an error kept the switch from
    // telling them from an original, and a message says where it kept them.
    void find_dropped_edits_kept() {
        const TreeSnapshot app = snapshot(world_.app());
        for (const auto& [path, entry] : app) {
            if (entry.find("edited") == std::string::npos) continue;
            if (!error_injected_ || !named_in(notes_, first_extra(expected_.app_after_default, path)))
                problem("the dropped edit was kept as app/" + path);
        }
    }

    // The sets as they were, but for the edits the user said Yes to, which set A holds now, and, where
    // state.json was older than the files, a set's file that a copy-back replaced by another version
    // kept beside it, as a message says (`have`: the sets now).
    TreeSnapshot sets_wanted(const TreeSnapshot& have) const {
        TreeSnapshot wanted = sets_before_;
        if (scenario_.stale_state) {
            for (auto& [path, entry] : wanted) {
                const auto now = have.find(path);
                if (now == have.end() || now->second == entry) continue;
                const bool kept = std::ranges::any_of(have, [&](const auto& other) {
                    return other.first != path && other.second == entry &&
                           named_in(notes_, first_extra(sets_before_, other.first));
                });
                if (kept) entry = now->second;
            }
        }
        if (!scenario_.yes) return wanted;
        const auto edited = [&](const std::string& path, const std::string& before, const std::string& after) {
            std::string& entry = wanted[path];
            entry.replace(entry.size() - before.size(), before.size(), after);
        };
        edited("A/a.ini", "A a\n", "edited a\n");
        edited("A/prof/x/y.txt", "A y\n", "edited y\n");
        return wanted;
    }

    const SweepScenario& scenario_;
    const Expected& expected_;
    LoopMount* disk_;
    std::size_t number_;
    SweepWorld world_;
    TreeSnapshot sets_before_;
    Versions old_, new_;
    bool error_injected_ = false;  // the switch met an error on the way
    std::vector<std::string> notes_;
    CaseResult result_;
};

class SwitchSweep : public ::testing::TestWithParam<SweepScenario> {
protected:
    static void SetUpTestSuite() { prepare_sweep_process(); }

    Expected expected_for(const SweepScenario& scenario) {
        Expected expected;
        SweepWorld world(scenario.originals);
        expected.originals = live_versions(world);
        EXPECT_EQ(world.activate(sweep_a).code, 0);
        EXPECT_EQ(world.activate(sweep_default).code, 0);
        expected.app_after_default = snapshot(world.app());
        return expected;
    }
};

TEST_P(SwitchSweep, EveryStopAndErrorEndsTrueWithNothingLost) {
    const SweepScenario& scenario = GetParam();
    std::optional<LoopMount> disk;
    if (scenario.between == Between::Remount) {
        disk.emplace();
        if (const auto why = disk->unavailable()) GTEST_SKIP() << *why;
    }
    LoopMount* on = disk ? &*disk : nullptr;
    const Expected expected = expected_for(scenario);
    const CaseResult reference = SweepCase(scenario, expected, on).run({});
    ASSERT_TRUE(reference.problems.empty()) << reference.problems.front();
    ASSERT_GT(reference.switch_calls, 20u);

    std::size_t cases = 0, violations = 0, recovery_points = 0, kept = 0;
    const auto check = [&](const Fault& fault) {
        ++cases;
        SweepCase one(scenario, expected, on, cases);
        CaseResult result = one.run(fault);
        if (result.journal_kept) ++kept;
        // A call met by what it does that the switch no longer makes would test nothing.
        if (fault.match && result.where.empty()) ADD_FAILURE() << describe(fault) << ": the switch never made that call";
        report_problems(scenario.name, fault, result.where, result.problems, result.notes, violations);
        return result;
    };
    if (const auto fault = one_case()) {
        check(*fault);
        return;
    }
    // The full sweep takes the sample too: a count may miss a call the thread beside the switch shifted.
    // A mount takes its time: the sample remounts only after the stops of the switch.
    const bool stops_only = scenario.between == Between::Remount && !full_sweep();
    std::vector<Fault> points = sampled_changes(reference.log, reference.root);
    if (full_sweep()) std::ranges::copy(every_call(reference.switch_calls), std::back_inserter(points));
    for (std::size_t index = 0; index < points.size(); ++index) {
        Fault fault = points[index];
        const CaseResult stopped = check(fault);
        if (stopped.journal_left && !stops_only) {
            for (std::size_t stop : recovery_stops(stopped.recovery_calls)) {
                fault.recovery_stop = stop;
                check(fault);
                ++recovery_points;
            }
        }
        fault.recovery_stop = 0;
        for (int error : injected_errors) {
            if (stops_only || (!full_sweep() && error != injected_errors[index % std::size(injected_errors)])) continue;
            fault.error = error;
            check(fault);
        }
    }
    std::cout << "sweep " << scenario.name << ": cases " << cases << ", points " << points.size()
              << " of " << reference.switch_calls << " calls, recovery points " << recovery_points
              << ", journals kept " << kept << ", violations " << violations << std::endl;
    // A damaged journal after the first copy was put in place strands its original: some case must.
    if (scenario.between == Between::JournalDamaged) {
        EXPECT_GT(kept, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, SwitchSweep,
                         ::testing::Values(SweepScenario{"DefaultToA", sweep_default, sweep_a, false},
                                           SweepScenario{"AToB", sweep_a, sweep_b, false},
                                           SweepScenario{"AToDefault", sweep_a, sweep_default, false},
                                           SweepScenario{"AToBWithYes", sweep_a, sweep_b, true},
                                           SweepScenario{"StaleStateBToAWithYes", sweep_b, sweep_a, false, sweep_a},
                                           SweepScenario{"RenamedEditsAToBWithNo", sweep_a, sweep_b, false, 0,
                                                         DroppedBy::No},
                                           SweepScenario{"RenamedEditsAToBSkipped", sweep_a, sweep_b, false, 0,
                                                         DroppedBy::SkipEdits},
                                           SweepScenario{"DefaultToARemounted", sweep_default, sweep_a, false, 0,
                                                         DroppedBy::Nothing, Between::Remount},
                                           SweepScenario{"AToBRemounted", sweep_a, sweep_b, false, 0, DroppedBy::Nothing,
                                                         Between::Remount},
                                           SweepScenario{"DefaultToAJournalDamaged", sweep_default, sweep_a, false, 0,
                                                         DroppedBy::Nothing, Between::JournalDamaged},
                                           SweepScenario{"LinksDefaultToA", sweep_default, sweep_a, false, 0,
                                                         DroppedBy::Nothing, Between::Nothing, Originals::Links},
                                           SweepScenario{"LinksAToDefault", sweep_a, sweep_default, false, 0,
                                                         DroppedBy::Nothing, Between::Nothing, Originals::Links},
                                           SweepScenario{"AToRemovedB", sweep_a, sweep_b, false, 0, DroppedBy::Nothing,
                                                         Between::Nothing, Originals::Plain, true}),
                         case_name);

}  // namespace
}  // namespace quendrel::testing
