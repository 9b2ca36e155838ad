#include "desk/switch_desk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <future>
#include <utility>

#include "app/game_program.h"
#include "model/active_set.h"
#include "model/config_file.h"
#include "model/state_file.h"
#include "platform/fake/fake_termination.h"
#include "platform/fake/faulty_file_ops.h"
#include "support/held_elsewhere.h"
#include "support/temp_folder.h"
#include "switcher/switch_journal_file.h"
#include "switcher/tree_snapshot.h"

namespace quendrel {
namespace {

using namespace std::chrono_literals;
using testing::default_set;
using testing::fast_set;
using testing::game;
using testing::read_text;
using testing::write_text;

// Answers the edit question from a script, and runs `meanwhile` while it is asked, as a box's event
// loop runs other handlers.
class ScriptedQuestions final : public SwitchQuestions {
public:
    BoxAnswer ask_about_edits(const std::string& question) override {
        asked.push_back(question);
        if (meanwhile) std::exchange(meanwhile, nullptr)();
        return answer;
    }
    std::string cancelled_text() override { return "Stopped by the user."; }

    BoxAnswer answer = BoxAnswer::Cancel;
    std::vector<std::string> asked;
    std::function<void()> meanwhile;
};

class SwitchDeskTest : public ::testing::Test {
protected:
    void SetUp() override {
        write_text(live(), "original\n");
        write_text(fast(), "fast\n");
        records.config.programs = {testing::game_program(live(), fast())};
        records.config.next_id = fast_set;
        // As the program keeps it: config.json says what an interrupted switch may touch.
        ASSERT_TRUE(save_config(core.files, core.data_folder, records.config));
    }

    std::filesystem::path live() const { return files / "live" / "game.ini"; }
    std::filesystem::path fast() const { return files / "versions" / "fast.ini"; }

    ReadRecords read() {
        return [this](std::vector<std::string>&) -> Result<Records> { return records; };
    }
    ActivationRequest activation(Id set) {
        return {read(), [set](const std::vector<Program>&) { return Result<SetChoice>(SetChoice{game, set}); }, true};
    }
    SwitchReport activate(SwitchDesk& on, Id set) {
        SwitchReport report = on.activate(activation(set), questions);
        if (report.records) records = *report.records;
        return report;
    }

    testing::TempFolder data, files;
    std::unique_ptr<FileOps> real_files = make_system_file_ops();
    testing::FaultyFileOps faulty_files{*real_files};
    testing::FakeTermination termination;
    const CoreContext core{system_clock(), faulty_files, termination, data.path()};
    Records records;
    ScriptedQuestions questions;
    SwitchDesk desk{core, {1s, ClearingAfter::OnThread, std::nullopt}};
};

TEST_F(SwitchDeskTest, ActivatesRecordsAndNamesWhatItPutInPlace) {
    const SwitchReport report = activate(desk, fast_set);
    ASSERT_TRUE(report.ok()) << report.errors.front();
    EXPECT_EQ(read_text(live()), "fast\n");
    ASSERT_TRUE(report.switched);
    EXPECT_EQ(report.switched->program, "Game");
    EXPECT_EQ(report.switched->set, "Fast");
    EXPECT_FALSE(report.switched->reapplied);
    EXPECT_EQ(records.state.active, (std::map<Id, Id>{{game, fast_set}}));
    EXPECT_EQ(load_state(core).value().state, records.state);
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_TRUE(activate(desk, fast_set).switched->reapplied);
}

// A switch asked for while one runs (its question is open) is refused at once: it never tries for
// the lock that its own process holds.
TEST_F(SwitchDeskTest, ASecondSwitchAskedForWhileOneRunsIsRefusedWithoutTryingTheLock) {
    ASSERT_TRUE(activate(desk, fast_set).ok());
    write_text(live(), "edited\n");
    std::optional<SwitchReport> second;
    std::size_t file_steps_of_the_second = 0;
    questions.answer = BoxAnswer::No;
    questions.meanwhile = [&] {
        testing::FaultScope counting(faulty_files);
        second.emplace(desk.activate(activation(fast_set), questions));
        file_steps_of_the_second = counting->call_count();
    };
    const SwitchReport first = activate(desk, default_set);

    ASSERT_TRUE(second);
    EXPECT_EQ(second->failure, DeskFailure::Refused);
    EXPECT_EQ(second->errors, std::vector<std::string>{"Another switch is still running."});
    EXPECT_FALSE(second->records);
    EXPECT_EQ(file_steps_of_the_second, 0u);
    EXPECT_TRUE(first.ok());
    EXPECT_EQ(read_text(live()), "original\n");
}

// Settling alone, as a start does: while a switch of the desk runs, its session has settled whatever
// there was, so nothing is reported and the lock is not tried; another process's lock is reported.
TEST_F(SwitchDeskTest, SettlingLeavesARunningSwitchAloneAndSaysWhenAnotherProcessHoldsTheLock) {
    ASSERT_TRUE(activate(desk, fast_set).ok());
    write_text(live(), "edited\n");
    std::optional<SwitchReport> during;
    std::size_t file_steps_during = 0;
    questions.answer = BoxAnswer::No;
    questions.meanwhile = [&] {
        testing::FaultScope counting(faulty_files);
        during.emplace(desk.settle());
        file_steps_during = counting->call_count();
    };
    ASSERT_TRUE(activate(desk, default_set).ok());
    ASSERT_TRUE(during);
    EXPECT_TRUE(during->ok());
    EXPECT_TRUE(during->errors.empty());
    EXPECT_EQ(file_steps_during, 0u);

    desk.wait_for_clearing();
    const auto other = SwitchSession::open(core);
    ASSERT_TRUE(other) << other.error();
    SwitchDesk impatient{core, {0ms, ClearingAfter::OnThread, std::nullopt}};
    const SwitchReport held = impatient.settle();
    EXPECT_EQ(held.failure, DeskFailure::Refused);
    EXPECT_EQ(held.errors, std::vector<std::string>{"Another switch is still running."});
}

// A switch of another data folder works in the target folder: settling what an interrupted switch left
// there waits for it no longer than the desk waits for the lock, and says so; the next start settles it.
TEST_F(SwitchDeskTest, SettlingWaitsForAnotherSwitchInATargetFolderOnlyAsLongAsForTheLock) {
    ASSERT_TRUE(activate(desk, fast_set).ok());
    desk.wait_for_clearing();
    write_text(live(), "edited\n");
    const auto tree_before = testing::snapshot(files.path());
    {
        // Killed while the question is open: the staged copy and the journal stay.
        testing::FaultScope ops(faulty_files);
        questions.answer = BoxAnswer::No;
        questions.meanwhile = [&] { ops->stop_at(1); };
        ASSERT_FALSE(activate(desk, default_set).ok());
    }
    desk.wait_for_clearing();
    const std::filesystem::path journal = data / "switch-journal.json";
    ASSERT_TRUE(std::filesystem::exists(journal));

    // It lets go long after the desk's wait: a settling that waited for it longer would go through.
    std::optional<testing::HeldElsewhere> other;
    other.emplace(live().parent_path() / ".quendrel" / "switch.lock", 20s);
    const SwitchReport held = desk.settle();
    other.reset();
    EXPECT_EQ(held.failure, DeskFailure::Refused);
    ASSERT_EQ(held.errors.size(), 1u);
    EXPECT_TRUE(held.errors[0].starts_with("An interrupted switch could not be finished or undone yet (Another switch "
                                           "is still running.); nothing was changed."))
        << held.errors[0];
    // It waits under Game's names for the next start.
    const std::filesystem::path waiting = data / waiting_journal_names(game).unplaced;
    EXPECT_TRUE(std::filesystem::exists(waiting));

    const SwitchReport settled = desk.settle();
    ASSERT_TRUE(settled.ok()) << settled.errors.front();
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_FALSE(std::filesystem::exists(waiting));
    EXPECT_EQ(testing::snapshot(files.path()), tree_before);
}

// The removal after a switch runs on the desk's thread; the next switch waits for it as long as it
// would wait for the lock, and is refused as busy when it is still not done.
TEST_F(SwitchDeskTest, TheNextSwitchWaitsForTheClearingOnlyAsLongAsForTheLock) {
    SwitchDesk brief(core, {20ms, ClearingAfter::OnThread, std::nullopt});
    ASSERT_TRUE(activate(brief, fast_set).ok());
    brief.wait_for_clearing();
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    testing::FaultScope ops(faulty_files);
    ops->before_matching(testing::FileOp::RemoveFile, live().parent_path() / ".quendrel" / "game.ini.old",
                         [released] { released.wait(); });
    ASSERT_TRUE(activate(brief, default_set).ok());
    EXPECT_EQ(read_text(live()), "original\n");

    const SwitchReport refused = activate(brief, fast_set);
    EXPECT_EQ(refused.failure, DeskFailure::Refused);
    EXPECT_EQ(refused.errors, std::vector<std::string>{"Another switch is still running."});
    EXPECT_EQ(read_text(live()), "original\n");

    release.set_value();
    brief.wait_for_clearing();
    EXPECT_TRUE(activate(brief, fast_set).ok());
    EXPECT_EQ(read_text(live()), "fast\n");
}

// Cancel is told by what the question did, never by a text: a Cancel whose staging could not be taken
// back entirely is a failure to tell, with the question's own words first.
TEST_F(SwitchDeskTest, ACancelIsQuietOnlyWhenEverythingIsBackAsItWas) {
    for (const bool staged_copy_stays : {false, true}) {
        ASSERT_TRUE(activate(desk, fast_set).ok());
        desk.wait_for_clearing();
        write_text(live(), "edited\n");
        const auto tree_before = testing::snapshot(files.path());
        testing::FaultScope ops(faulty_files);
        if (staged_copy_stays)
            ops->fail_matching(testing::FileOp::RemoveFile, live().parent_path() / ".quendrel" / "game.ini.new", EIO);
        questions.answer = BoxAnswer::Cancel;
        const SwitchReport report = activate(desk, default_set);

        ASSERT_EQ(report.errors.size(), 1u) << staged_copy_stays;
        EXPECT_TRUE(report.errors[0].starts_with("Stopped by the user.")) << report.errors[0];
        EXPECT_EQ(read_text(live()), "edited\n");
        if (staged_copy_stays) {
            EXPECT_EQ(report.failure, DeskFailure::Refused);
            EXPECT_NE(report.errors[0].find("Rollback incomplete"), std::string::npos) << report.errors[0];
        } else {
            EXPECT_EQ(report.failure, DeskFailure::Cancelled);
            EXPECT_EQ(testing::snapshot(files.path()), tree_before);
        }
        ops->clear_faults();
        std::filesystem::remove(live().parent_path() / ".quendrel" / "game.ini.new");
        questions.answer = BoxAnswer::No;
        ASSERT_TRUE(activate(desk, default_set).ok());
    }
}

// A request to end the process that comes during a switch is held: the edit question is not asked,
// or its answer not taken, as nobody may be there; the switch is undone, or finishes with nothing
// left for later; then the process ends as it was asked to.
TEST_F(SwitchDeskTest, ARequestToEndDuringASwitchLetsItSettleAndThenEndsTheProcess) {
    const std::filesystem::path old_copy = live().parent_path() / ".quendrel" / "game.ini.old";
    struct Case {
        const char* when;
        bool edited;
        bool during_question;
        bool asked;
        const char* live_after;
        Id active_after;
    };
    const Case cases[] = {
        {"before the question", true, false, false, "edited\n", fast_set},
        {"during the question", true, true, true, "edited\n", fast_set},
        {"nothing edited", false, false, false, "original\n", default_set},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        ASSERT_TRUE(activate(desk, fast_set).ok());
        desk.wait_for_clearing();
        if (c.edited) write_text(live(), "edited\n");
        questions.asked.clear();
        questions.answer = BoxAnswer::Yes;
        if (c.during_question) questions.meanwhile = [&] { termination.request(); };
        else termination.request_at_hold(2);  // the session settles first, then the switch runs
        std::optional<std::string> live_when_ending;
        termination.when_ending = [&] { live_when_ending = read_text(live()); };

        const SwitchReport report = activate(desk, default_set);

        EXPECT_EQ(!questions.asked.empty(), c.asked);
        EXPECT_EQ(termination.ended(), testing::FakeTermination::Ended::AfterHolding);
        EXPECT_EQ(live_when_ending, c.live_after);
        EXPECT_EQ(read_text(live()), c.live_after);
        EXPECT_EQ(active_set_of(load_state(core).value().state, records.config.programs.front()), c.active_after);
        if (c.edited) {
            EXPECT_EQ(report.failure, DeskFailure::Cancelled);
        } else {
            EXPECT_TRUE(report.ok()) << report.errors.front();
        }
        // The process ends as this returns: what the switch left to clear is gone already.
        EXPECT_FALSE(std::filesystem::exists(old_copy));
        termination.when_ending = nullptr;
        questions.meanwhile = nullptr;
        write_text(live(), "fast\n");
    }
}

// A change is planned in the records read under the lock and recorded in both data files; one that
// the plan refuses, or that the switch cannot carry out, keeps the records as they were read, the id
// counter among them.
TEST_F(SwitchDeskTest, AChangeIsRecordedInBothFilesOrNotAtAll) {
    ASSERT_TRUE(activate(desk, fast_set).ok());
    desk.wait_for_clearing();
    const auto add_target = [&](Records& planned) -> Result<ProgramChangePlan> {
        const Id id = ++planned.config.next_id;
        return ProgramChangePlan{game, {}, [id, this](Program& p) {
                                     p.targets.push_back(Target{id, (files / "live" / "more.ini").string(), TargetKind::File});
                                 }, {}};
    };
    const auto remove_live_target = [](Records&) -> Result<ProgramChangePlan> {
        return ProgramChangePlan{game, {testing::live_target}, [](Program& p) { p.targets.erase(p.targets.begin()); }, {}};
    };
    const Config config_before = records.config;
    {
        testing::FaultScope ops(faulty_files);
        ops->fail_matching(testing::FileOp::Exchange, live().parent_path() / ".quendrel" / "game.ini.new", EACCES);
        const SwitchReport denied = desk.change({read(), remove_live_target}, questions);
        EXPECT_EQ(denied.failure, DeskFailure::AccessDenied);
        ASSERT_TRUE(denied.elevated);
        EXPECT_EQ(denied.elevated->program, game);
        EXPECT_EQ(denied.elevated->set, default_set);
        EXPECT_EQ(denied.records->config, config_before);
        EXPECT_EQ(read_text(live()), "fast\n");
    }
    const SwitchReport refused = desk.change(
        {read(), [](Records&) { return Result<ProgramChangePlan>::failure("No such entry."); }}, questions);
    EXPECT_EQ(refused.failure, DeskFailure::Refused);
    EXPECT_EQ(refused.errors, std::vector<std::string>{"No such entry."});

    write_text(files / "live" / "more.ini", "more\n");
    const SwitchReport added = desk.change({read(), add_target}, questions);
    ASSERT_TRUE(added.ok()) << added.errors.front();
    EXPECT_EQ(added.records->config.next_id, config_before.next_id + 1);
    EXPECT_EQ(load_config(core).value().config, added.records->config);
    records = *added.records;

    const SwitchReport removed = desk.change({read(), remove_live_target}, questions);
    ASSERT_TRUE(removed.ok()) << removed.errors.front();
    EXPECT_EQ(read_text(live()), "original\n");
    EXPECT_EQ(load_config(core).value().config, removed.records->config);
    EXPECT_EQ(load_state(core).value().state, removed.records->state);
    EXPECT_FALSE(removed.records->state.applied.contains(testing::live_target));
}

// Game's switch stopped halfway, and its journal cannot be settled while one of its helpers cannot be
// looked at: Game waits. Settling says why; Game's activations and changes are refused with that
// reason, nothing asked; Tool's go on and are told. Once the helper can be looked at, the
// journal is settled and Game switches again.
TEST_F(SwitchDeskTest, AProgramWhoseJournalWaitsIsRefusedAndTheOthersSwitch) {
    constexpr Id tool = 10, tool_file = 11, tool_default = 12, tool_dark = 13;
    const std::filesystem::path tool_ini = files / "tool" / "tool.ini";
    write_text(tool_ini, "light\n");
    write_text(files / "versions" / "dark.ini", "dark\n");
    Program other;
    other.id = tool;
    other.name = "Tool";
    other.targets = {Target{tool_file, tool_ini.string(), TargetKind::File}};
    other.sets = {testing::make_set(tool_default, "Default"),
                  testing::make_set(tool_dark, "Dark", {Alternative{tool_file, (files / "versions" / "dark.ini").string()}})};
    records.config.programs.push_back(other);
    ASSERT_TRUE(save_config(core.files, core.data_folder, records.config));
    const std::filesystem::path staged = live().parent_path() / ".quendrel" / "game.ini.new";
    {
        testing::FaultScope ops(faulty_files);
        testing::FaultyFileOps& stopped = ops.get();
        ops->before_matching(testing::FileOp::Rename, staged, [&stopped] { stopped.stop_at(1); });
        ASSERT_FALSE(activate(desk, fast_set).ok());
    }
    const auto remove_live_target = [](Records&) -> Result<ProgramChangePlan> {
        return ProgramChangePlan{game, {testing::live_target}, [](Program& p) { p.targets.erase(p.targets.begin()); }, {}};
    };
    {
        testing::FaultScope ops(faulty_files);
        ops->fail_matching(testing::FileOp::EntryInfo, staged, EIO);
        const SwitchReport settled = desk.settle();
        EXPECT_EQ(settled.failure, DeskFailure::Refused);
        ASSERT_EQ(settled.errors.size(), 1u);
        const std::string reason = settled.errors.front();
        EXPECT_NE(reason.find("could not be finished or undone yet"), std::string::npos) << reason;

        const SwitchReport game_switch = activate(desk, default_set);
        EXPECT_EQ(game_switch.failure, DeskFailure::Refused);
        EXPECT_EQ(game_switch.errors, std::vector<std::string>{reason});
        const SwitchReport game_change = desk.change({read(), remove_live_target}, questions);
        EXPECT_EQ(game_change.failure, DeskFailure::Refused);
        EXPECT_EQ(game_change.errors, std::vector<std::string>{reason});
        EXPECT_TRUE(questions.asked.empty());

        const SwitchReport tool_switch = desk.activate(
            {read(), [](const std::vector<Program>&) { return Result<SetChoice>(SetChoice{tool, tool_dark}); }, true},
            questions);
        ASSERT_TRUE(tool_switch.ok()) << tool_switch.errors.front();
        EXPECT_EQ(tool_switch.notes, std::vector<std::string>{reason});
        EXPECT_EQ(read_text(tool_ini), "dark\n");
        desk.wait_for_clearing();
    }
    const SwitchReport settled = desk.settle();
    ASSERT_TRUE(settled.ok()) << settled.errors.front();
    ASSERT_FALSE(settled.settled.empty());
    EXPECT_NE(settled.settled.front().find("was undone"), std::string::npos) << settled.settled.front();
    EXPECT_EQ(read_text(live()), "original\n");
    records.state = load_state(core).value().state;
    const SwitchReport again = activate(desk, fast_set);
    ASSERT_TRUE(again.ok()) << again.errors.front();
    EXPECT_EQ(read_text(live()), "fast\n");
}

// The user answers No to the edit question about Fast's live copy, which its program saved as a new file
// renamed over the old one: the edit goes, by an activation as by a change that puts the original back,
// and nothing of it is kept aside.
TEST_F(SwitchDeskTest, NoDropsAnEditSavedByRenameOnEveryRoad) {
    const auto remove_live_target = [](Records&) -> Result<ProgramChangePlan> {
        return ProgramChangePlan{game, {testing::live_target}, [](Program& p) { p.targets.erase(p.targets.begin()); }, {}};
    };
    const std::pair<const char*, std::function<SwitchReport()>> roads[] = {
        {"activation", [&] { return activate(desk, default_set); }},
        {"change", [&] { return desk.change({read(), remove_live_target}, questions); }},
    };
    for (const auto& [road, run] : roads) {
        ASSERT_TRUE(activate(desk, fast_set).ok()) << road;
        desk.wait_for_clearing();
        testing::save_by_rename(live(), "fast, edited\n");
        questions.answer = BoxAnswer::No;
        questions.asked.clear();
        const SwitchReport report = run();
        desk.wait_for_clearing();
        ASSERT_TRUE(report.ok()) << road << ": " << report.errors.front();
        EXPECT_EQ(questions.asked.size(), 1U) << road;
        EXPECT_TRUE(report.notes.empty()) << road << ": " << report.notes.front();
        EXPECT_EQ(read_text(live()), "original\n") << road;
        EXPECT_EQ(read_text(fast()), "fast\n") << road;
        for (const auto& [path, entry] : testing::snapshot(files.path()))
            EXPECT_FALSE(entry.ends_with("fast, edited\n")) << road << ": kept as " << path;
    }
}

// A link put where Fast's copy was is the user's own, never a changed copy: No keeps it aside, as the
// note says, rather than drop it with the edits.
TEST_F(SwitchDeskTest, NoKeepsALinkPutInPlaceOfTheCopy) {
    ASSERT_TRUE(activate(desk, fast_set).ok());
    desk.wait_for_clearing();
    write_text(files / "elsewhere.ini", "fast, edited\n");
    std::filesystem::remove(live());
    std::filesystem::create_symlink(files / "elsewhere.ini", live());
    questions.answer = BoxAnswer::No;
    const SwitchReport report = activate(desk, default_set);
    desk.wait_for_clearing();
    ASSERT_TRUE(report.ok()) << report.errors.front();
    EXPECT_EQ(questions.asked.size(), 1U);
    EXPECT_EQ(read_text(live()), "original\n");
    const std::filesystem::path kept = live().parent_path() / ".quendrel" / "game.ini.bakbv-2";
    EXPECT_EQ(std::filesystem::read_symlink(kept), files / "elsewhere.ini");
    EXPECT_EQ(report.notes, std::vector<std::string>{live().string() + " did not hold what state.json recorded there "
                                                     "(a config set's version or its edited copy): it may be the "
                                                     "original, so it was kept as " + kept.string() + "."});
}

}  // namespace
}  // namespace quendrel
