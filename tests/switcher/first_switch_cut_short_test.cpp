// A program's first switch, killed after it put a copy in place: the original is then at a helper's
// name that no later switch looks at. Where the start cannot settle the switch, because its journal
// was damaged (emptied, or zero-filled as a file system may leave a file whose bytes never reached the
// disk) or the files changed since, it keeps the journal, names the helpers that may hold an original
// and changes nothing; the program waits, and no switch of it reports success, the Default set's
// included, while the other programs switch. A helper goes only where it shows itself a copy: its
// content that of a set version the program puts there, as that version reads now. Where the switch
// had put nothing in place, or every original is kept as a backup, a damaged journal is set aside,
// and the Default set gives every original back.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "model/state_file.h"
#include "platform/file_lock.h"
#include "program_fixture.h"
#include "switch_scenario.h"
#include "switcher/switch_journal_file.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

constexpr Id a_set = 5;

// A file and a folder, both their originals, and set A with a version of each.
struct FirstSwitch {
    explicit FirstSwitch(const fs::path& root) : root(root) {
        write_text(root / "app" / "a.ini", "original a");
        write_text(root / "app" / "prof" / "x" / "y.txt", "original y");
        write_text(root / "A" / "a.ini", "A a");
        write_text(root / "A" / "prof" / "sub" / "p.txt", "A p");
        programs = {Program{program_id,
                            "Game",
                            {file_target(11, root / "app" / "a.ini"), file_target(12, root / "app" / "prof", TargetKind::Folder)},
                            {config_set(default_set, "Default", {}),
                             config_set(a_set, "A", {{11, root / "A" / "a.ini"}, {12, root / "A" / "prof"}})}}};
        keep_config_on_disk(programs);
    }
    Result<SwitchOutcome, SwitchError> switch_to(Id set, const CoreContext& core = switch_context()) {
        return activate_in_session(programs, state, program_id, set, false, core);
    }

    fs::path root;
    std::vector<Program> programs;
    State state;
};

// Where the switch to A is killed: at the first call of `op` on `path` below the program's folder.
struct Kill {
    const char* name;
    FileOp op;
    const char* path;
    const char* waits_for;  // the helper that may then hold an original; none where none may
    const char* copy;       // a staged copy, whole, that goes meanwhile
};

const Kill kills[] = {
    // The folder's copy half made: nothing shows it a copy.
    {"staging_the_folder", FileOp::MakeFolder, "app/.quendrel/prof.new/sub", "app/.quendrel/prof.new",
     "app/.quendrel/a.ini.new"},
    // Both copies whole, neither in place.
    {"staged", FileOp::Exchange, "app/.quendrel/a.ini.new", nullptr, nullptr},
    {"the_file_put_in_place", FileOp::Rename, "app/.quendrel/a.ini.new", "app/.quendrel/a.ini.new",
     "app/.quendrel/prof.new"},
    {"the_folder_put_in_place", FileOp::Rename, "app/.quendrel/prof.new", "app/.quendrel/prof.new", nullptr},
    {"placed", FileOp::RemoveFile, "data/switch-journal.json", nullptr, nullptr},
    // The file in place, its original kept as its backup; the folder's copy whole, not in place.
    {"the_folder_staged", FileOp::Exchange, "app/.quendrel/prof.new", nullptr, nullptr},
};

struct Damage {
    const char* name;
    std::string (*of)(const std::string& journal);
};

const Damage damages[] = {
    {"emptied", [](const std::string&) { return std::string(); }},
    {"zero_filled", [](const std::string& journal) { return std::string(journal.size(), '\0'); }},
};

void empty_data_folder() {
    for (const auto& entry : fs::directory_iterator(switch_data_folder())) fs::remove_all(entry.path());
}

// Every test starts and ends with an empty data folder: a journal kept for checking would stop the
// switches of the tests after it.
class FirstSwitchCutShort : public ::testing::Test {
protected:
    void SetUp() override {
        switch_context().text_language->choose(UiLanguage::English);
        empty_data_folder();
    }
    void TearDown() override { empty_data_folder(); }
};

std::optional<fs::path> journal_file() {
    auto found = find_journal(switch_context());
    if (!found || !found.value()) return std::nullopt;
    return found.value()->file;
}

// The switch of `program` to A killed at `kill`, its journal then damaged as `damage` has it. Answers
// the journal's file.
fs::path killed_and_damaged(FirstSwitch& program, const fs::path& dir, const Kill& kill, const Damage& damage) {
    {
        FaultyContext ops(switch_context());
        const fs::path at = std::string_view(kill.path).starts_with("data/")
                                ? switch_data_folder() / fs::path(kill.path).filename()
                                : dir / kill.path;
        ops->before_matching(kill.op, at, [&ops] { ops->stop_at(1); });
        (void)program.switch_to(a_set, ops.core());
    }
    const auto journal = journal_file();
    EXPECT_TRUE(journal);
    if (!journal) return {};
    write_text(*journal, damage.of(read_text(*journal)));
    return *journal;
}

std::string listed_waiting(const SwitchSession& session) {
    std::string listed;
    for (const WaitingJournal& left : session.waiting()) listed += std::to_string(left.program) + " ";
    return listed;
}

// A start that leaves nothing waiting and no journal behind.
void expect_settled_by_a_start() {
    const auto opened = SwitchSession::open(switch_context());
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_TRUE(opened.value().waiting().empty()) << listed_waiting(opened.value());
    EXPECT_FALSE(journal_left());
}

// Default succeeds and every original of the program's folder is live again.
void expect_default_gives_back(FirstSwitch& program, const fs::path& root, const TreeSnapshot& originals) {
    const auto to_default = program.switch_to(default_set);
    ASSERT_TRUE(to_default) << to_default.error().message;
    const auto after = snapshot(root / "app");
    for (const auto& [entry, content] : originals) EXPECT_EQ(after.at(entry), content) << entry;
}

// While the program waits over its journal, Default is refused and changes nothing.
void expect_default_refused(FirstSwitch& program, const fs::path& root, const TreeSnapshot& files) {
    EXPECT_TRUE(journal_left());
    EXPECT_FALSE(program.switch_to(default_set));
    EXPECT_EQ(snapshot(root), files);
}

// Two starts, each leaving the program waiting alone, the second changing nothing the first left;
// `check` looks at the reason of each (0 for the first start). Answers the files after them.
TreeSnapshot waits_over_two_starts(const fs::path& root, const std::function<void(int, const std::string&)>& check) {
    std::optional<TreeSnapshot> files;
    for (int start = 0; start < 2; ++start) {
        const auto opened = SwitchSession::open(switch_context());
        EXPECT_TRUE(opened) << opened.error();
        if (!opened) return snapshot(root);
        EXPECT_EQ(opened.value().waiting().size(), 1u) << listed_waiting(opened.value());
        if (opened.value().waiting().size() != 1u) return snapshot(root);
        EXPECT_EQ(opened.value().waiting().front().program, program_id);
        check(start, opened.value().waiting().front().reason);
        if (files) {
            EXPECT_EQ(snapshot(root), *files);
        }
        files = snapshot(root);
    }
    return *files;
}

TEST_F(FirstSwitchCutShort, ADamagedJournalWaitsWhereAnOriginalMayBeStrandedAndElseDefaultGivesEveryOriginalBack) {
    for (const Kill& kill : kills) {
        for (const Damage& damage : damages) {
            SCOPED_TRACE(std::string(kill.name) + ", " + damage.name);
            empty_data_folder();
            TempFolder dir;
            FirstSwitch program(dir.path());
            const auto originals = snapshot(dir / "app");
            const fs::path journal = killed_and_damaged(program, dir.path(), kill, damage);
            auto files = snapshot(dir.path());

            if (kill.waits_for != nullptr) {
                // A whole copy beside goes at once, and is named.
                std::erase_if(files, [&](const auto& entry) {
                    return kill.copy != nullptr && entry.first.starts_with(kill.copy);
                });
                for (int start = 0; start < 2; ++start) {
                    const auto said = not_settled(SwitchSession::open(switch_context()));
                    ASSERT_TRUE(said);
                    EXPECT_NE(said->find("A switch cut short left " + (dir / kill.waits_for).string() +
                                         ", where an original may be."),
                              std::string::npos)
                        << *said;
                    if (kill.copy != nullptr && start == 0) {
                        EXPECT_NE(said->find("none of them an original, were removed: " + (dir / kill.copy).string()),
                                  std::string::npos)
                            << *said;
                    }
                    EXPECT_NE(said->find("stays, and the next start tries again"), std::string::npos) << *said;
                    expect_default_refused(program, dir.path(), files);
                }
                continue;
            }
            std::vector<std::string> settled;
            {
                const auto started = SwitchSession::open(switch_context());
                ASSERT_TRUE(started) << started.error();
                EXPECT_TRUE(started.value().waiting().empty()) << listed_waiting(started.value());
                settled = started.value().recovered();
            }
            EXPECT_FALSE(journal_left());
            // The copies the switch had staged beside the originals went with the journal, and were named.
            for (const char* copy : {"a.ini.new", "prof.new"}) {
                const fs::path staged = dir / "app" / ".quendrel" / copy;
                EXPECT_FALSE(fs::exists(staged)) << copy;
                if (!files.contains("app/.quendrel/" + std::string(copy))) continue;
                ASSERT_FALSE(settled.empty());
                EXPECT_NE(settled.front().find(staged.string()), std::string::npos) << settled.front();
            }
            expect_default_gives_back(program, dir.path(), originals);
            const auto state = load_state(switch_context());
            ASSERT_TRUE(state) << state.error();
            EXPECT_FALSE(state.value().state.active.contains(program_id) &&
                         state.value().state.active.at(program_id) != default_set);
        }
    }
}

// What an entry holds, a file or a whole folder.
TreeSnapshot held_at(const fs::path& entry) {
    if (fs::is_directory(entry)) return snapshot(entry);
    return {{"", describe_entry(entry)}};
}

// An original at its staged copy's name, A's copy live, the journal zero-filled; then, before the next
// start, the world changes so that what the live file or the sets hold now proves nothing of what the
// helper holds: set A edited, removed or not mounted, the live file rewritten, or a set B made as a
// copy of the originals (as "Copy" makes a set's version), which the helper then equals though it is
// the original. Each time the start keeps the helper, names it and the program waits; the Default set
// changes nothing. A staged copy of a set version that was edited since shows itself no copy either,
// and waits the same.
TEST_F(FirstSwitchCutShort, AHelperIsTakenForACopyOnlyByItsOwnContent) {
    struct Change {
        const char* name;
        const Kill& kill;
        const char* helper;
        void (*before_start)(FirstSwitch& program);
    };
    const Kill& put_in_place = kills[2];
    const Kill& folder_put_in_place = kills[3];
    const Kill& staged = kills[1];
    const auto copy_of_the_originals = [](FirstSwitch& p) {
        write_text(p.root / "B" / "a.ini", "original a");
        write_text(p.root / "B" / "prof" / "x" / "y.txt", "original y");
        p.programs.front().sets.push_back(config_set(a_set + 1, "B", {{11, p.root / "B" / "a.ini"}, {12, p.root / "B" / "prof"}}));
        keep_config_on_disk(p.programs);
    };
    const char* file_helper = "app/.quendrel/a.ini.new";
    const Change changes[] = {
        {"set_a_edited", put_in_place, file_helper, [](FirstSwitch& p) { write_text(p.root / "A" / "a.ini", "A a, edited"); }},
        {"set_a_removed", put_in_place, file_helper,
         [](FirstSwitch& p) {
             p.programs.front().sets.pop_back();
             keep_config_on_disk(p.programs);
         }},
        {"the_sets_folder_not_mounted", put_in_place, file_helper,
         [](FirstSwitch& p) { fs::rename(p.root / "A", p.root / "A.away"); }},
        {"the_live_file_rewritten", put_in_place, file_helper,
         [](FirstSwitch& p) {
             write_text(p.root / "app" / "a.ini.saving", "A a, as its program saves it");
             fs::rename(p.root / "app" / "a.ini.saving", p.root / "app" / "a.ini");
         }},
        {"a_set_made_as_a_copy_of_the_original_file", put_in_place, file_helper, copy_of_the_originals},
        {"a_set_made_as_a_copy_of_the_original_folder", folder_put_in_place, "app/.quendrel/prof.new",
         copy_of_the_originals},
        {"a_staged_copy_of_a_version_edited_since", staged, file_helper,
         [](FirstSwitch& p) { write_text(p.root / "A" / "a.ini", "A a, edited"); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        empty_data_folder();
        TempFolder dir;
        FirstSwitch program(dir.path());
        const fs::path helper = dir / change.helper;
        killed_and_damaged(program, dir.path(), change.kill, damages[1]);
        const TreeSnapshot held = held_at(helper);
        change.before_start(program);
        const TreeSnapshot files = waits_over_two_starts(dir.path(), [&](int, const std::string& said) {
            EXPECT_NE(said.find("A switch cut short left " + helper.string()), std::string::npos) << said;
        });
        EXPECT_EQ(held_at(helper), held);
        expect_default_refused(program, dir.path(), files);
    }
}

// The targets' folder is not there at the starts after a damaged journal (a drive not mounted yet):
// nothing beside the file and the folder target can be looked at, and the program waits, saying so
// once for the folder that holds both, with nothing changed. Once the folder is back, the start finds
// the original at its staged copy's name.
TEST_F(FirstSwitchCutShort, ADamagedJournalWaitsWhileTheTargetsFolderIsNotThereAndNamesItOnce) {
    TempFolder dir;
    FirstSwitch program(dir.path());
    killed_and_damaged(program, dir.path(), kills[2], damages[1]);
    const fs::path app = dir / "app", away = dir / "app.away";
    fs::rename(app, away);
    const auto files = snapshot(dir.path());
    {
        const auto opened = SwitchSession::open(switch_context());
        ASSERT_TRUE(opened) << opened.error();
        ASSERT_EQ(opened.value().waiting().size(), 1u) << listed_waiting(opened.value());
        const std::string& said = opened.value().waiting().front().reason;
        EXPECT_NE(said.find("could not be finished or undone yet (the folder " + app.string() + " is not there);"),
                  std::string::npos)
            << said;
        const auto refused = activate_set(opened.value(), program.programs, program.state, program_id, default_set, false);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message, said);
        EXPECT_EQ(snapshot(dir.path()), files);
    }
    fs::rename(away, app);
    const auto opened = SwitchSession::open(switch_context());
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_EQ(opened.value().waiting().size(), 1u) << listed_waiting(opened.value());
    const fs::path stranded = app / ".quendrel" / "a.ini.new";
    EXPECT_NE(opened.value().waiting().front().reason.find("A switch cut short left " + stranded.string()),
              std::string::npos)
        << opened.value().waiting().front().reason;
    EXPECT_EQ(read_text(stranded), "original a");
}

// A damaged journal waits under the programs beside whose targets it may have left an original (Game's
// a.ini.new, and Editor's e.ini.new, which nothing shows a copy), and no other program waits for it:
// Notes switches. Each start looks again: once the user has taken e.ini.new away, Editor switches too,
// and Game waits on.
TEST_F(FirstSwitchCutShort, ADamagedJournalWaitsOnlyUnderTheProgramsWhoseTargetsHoldItsHelpers) {
    TempFolder dir;
    FirstSwitch game(dir.path());
    constexpr Id editor = 300, notes = 400;
    const fs::path e_ini = dir / "editor" / "e.ini", n_ini = dir / "notes" / "n.ini";
    write_text(e_ini, "light");
    write_text(dir / "Dark" / "e.ini", "dark");
    write_text(n_ini, "plain");
    write_text(dir / "Bold" / "n.ini", "bold");
    game.programs.push_back({editor, "Editor", {file_target(301, e_ini)},
                             {config_set(302, "Default", {}), config_set(303, "Dark", {{301, dir / "Dark" / "e.ini"}})}});
    game.programs.push_back({notes, "Notes", {file_target(401, n_ini)},
                             {config_set(402, "Default", {}), config_set(403, "Bold", {{401, dir / "Bold" / "n.ini"}})}});
    keep_config_on_disk(game.programs);
    killed_and_damaged(game, dir.path(), kills[2], damages[1]);
    const fs::path strays = dir / "editor" / ".quendrel" / "e.ini.new";
    write_text(strays, "light, as the user kept it");

    State state;
    for (const std::vector<Id>& waiting : {std::vector<Id>{program_id, editor}, std::vector<Id>{program_id}}) {
        const auto session = SwitchSession::open(switch_context());
        ASSERT_TRUE(session) << session.error();
        std::vector<Id> found;
        for (const WaitingJournal& left : session.value().waiting()) found.push_back(left.program);
        EXPECT_EQ(found, waiting);
        const auto notes_switched = activate_set(session.value(), game.programs, state, notes, 403, false);
        EXPECT_TRUE(notes_switched) << notes_switched.error().message;
        const auto editor_switched = activate_set(session.value(), game.programs, state, editor, 303, false);
        EXPECT_EQ(editor_switched.ok(), waiting.size() == 1);
        EXPECT_FALSE(activate_set(session.value(), game.programs, state, program_id, default_set, false));
        EXPECT_EQ(read_text(dir / "app" / ".quendrel" / "a.ini.new"), "original a");
        fs::remove(strays);
    }
    EXPECT_EQ(read_text(n_ini), "bold");
    EXPECT_EQ(read_text(e_ini), "dark");
}

// The staged copies show themselves copies, but another process's switch holds the targets' folder:
// the start waits for it no longer than its caller's wait, removes nothing, and the program waits;
// the next start once the folder is free removes the copies and sets the journal aside.
TEST_F(FirstSwitchCutShort, RemovingCopiesWaitsForAnotherSwitchNoLongerThanTheCallersWait) {
    TempFolder dir;
    FirstSwitch program(dir.path());
    killed_and_damaged(program, dir.path(), kills[1], damages[1]);
    {
        auto other = lock_file(dir / "app" / ".quendrel" / "switch.lock", std::chrono::milliseconds(0),
                               CreatedEntryOwner::Process);
        ASSERT_TRUE(other && other.value());
        const auto files = snapshot(dir.path());
        const auto began = std::chrono::steady_clock::now();
        const auto session = SwitchSession::open(switch_context(), std::chrono::milliseconds(200));
        const auto took = std::chrono::steady_clock::now() - began;
        ASSERT_TRUE(session) << session.error();
        EXPECT_LT(took, std::chrono::seconds(10));
        ASSERT_EQ(session.value().waiting().size(), 1u);
        EXPECT_NE(session.value().waiting().front().reason.find("(Another switch is still running.)"),
                  std::string::npos)
            << session.value().waiting().front().reason;
        EXPECT_EQ(snapshot(dir.path()), files);
    }
    const auto session = SwitchSession::open(switch_context());
    ASSERT_TRUE(session) << session.error();
    EXPECT_TRUE(session.value().waiting().empty());
    ASSERT_EQ(session.value().recovered().size(), 1u);
    EXPECT_NE(session.value().recovered().front().find("the copies it had made, none of them an original, were removed"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "app" / ".quendrel" / "a.ini.new"));
    EXPECT_FALSE(fs::exists(dir / "app" / ".quendrel" / "prof.new"));
    EXPECT_EQ(read_text(dir / "app" / "a.ini"), "original a");
}

// The file put in place, its original kept as its backup, the folder's copy staged, the journal
// zero-filled; then, before the next start, the live file holds no set's version any more (set A
// edited, or the file rewritten by its program). Where state.json takes the original for live, a later
// Default would take the live file for the user's own original: the start removes the staged copy,
// names the live file and its backup, and the program waits; Default changes nothing. Where state.json
// names a set live, Default looks at the live file itself: the journal is set aside, and Default gives
// every original back.
TEST_F(FirstSwitchCutShort, ACopyMayBeLiveInFrontOfItsBackupWhereStateJsonTakesTheOriginalForLive) {
    struct Change {
        const char* name;
        void (*before_start)(FirstSwitch& program);
        bool set_recorded;
    };
    const Change changes[] = {
        {"set_a_edited", [](FirstSwitch& p) { write_text(p.root / "A" / "a.ini", "A a, edited"); }, false},
        {"the_live_file_rewritten", [](FirstSwitch& p) { write_text(p.root / "app" / "a.ini", "A a, as saved"); }, false},
        {"set_a_edited_while_state_json_names_it",
         [](FirstSwitch& p) { write_text(p.root / "A" / "a.ini", "A a, edited"); }, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        empty_data_folder();
        TempFolder dir;
        FirstSwitch program(dir.path());
        const auto originals = snapshot(dir / "app");
        killed_and_damaged(program, dir.path(), kills[5], damages[1]);
        change.before_start(program);
        if (change.set_recorded) {
            program.state.active[program_id] = a_set;
            ASSERT_TRUE(save_state(switch_context().files, switch_data_folder(), program.state));
        }
        const fs::path live = dir / "app" / "a.ini", backup = dir / "app" / ".quendrel" / "a.ini.bakbv";
        const fs::path staged = dir / "app" / ".quendrel" / "prof.new";
        if (change.set_recorded) {
            expect_settled_by_a_start();
            expect_default_gives_back(program, dir.path(), originals);
            continue;
        }
        const TreeSnapshot files = waits_over_two_starts(dir.path(), [&](int start, const std::string& said) {
            EXPECT_NE(said.find(live.string() + " may hold a copy that a switch cut short put in place of its "
                                                "original, which is kept as " +
                                backup.string() + "."),
                      std::string::npos)
                << said;
            if (start == 0) {
                EXPECT_NE(said.find("none of them an original, were removed: " + staged.string()), std::string::npos)
                    << said;
            }
            EXPECT_FALSE(fs::exists(staged));
        });
        EXPECT_EQ(read_text(backup), "original a");
        expect_default_refused(program, dir.path(), files);
    }
}

// Killed once every copy is in place, the placed journal zero-filled beside the unplaced one: a start
// goes by the unplaced journal, moves it to its program's names, and is cut short while it undoes the
// switch, the folder's original moved out of its backup; the damaged journal stays where the next
// switch writes its own. The next start settles the journal that waited first and then sets the
// damaged one aside; nothing waits, and Default gives every original back.
TEST_F(FirstSwitchCutShort, AStartCutShortWhileItMovedTheJournalBesideADamagedOneIsSettledByTheNext) {
    TempFolder dir;
    FirstSwitch program(dir.path());
    const auto originals = snapshot(dir / "app");
    killed_and_damaged(program, dir.path(), kills[4], damages[1]);
    {
        FaultyContext ops(switch_context());
        ops->before_matching(FileOp::Exchange, dir / "app" / ".quendrel" / "prof.new", [&ops] { ops->stop_at(1); });
        (void)SwitchSession::open(ops.core());
    }
    ASSERT_TRUE(fs::exists(switch_data_folder() / waiting_journal_names(program_id).unplaced));
    ASSERT_TRUE(fs::exists(switch_data_folder() / placed_journal_file_name));
    expect_settled_by_a_start();
    expect_default_gives_back(program, dir.path(), originals);
}

// The same damaged placed journal while the targets' folder is not there: the unplaced journal waits
// under its program's names, and the damaged one waits beside it rather than where every switch writes
// its own, so the start blocks no other program. Once the folder is back, the next start undoes the
// switch by the unplaced journal.
TEST_F(FirstSwitchCutShort, ADamagedPlacedJournalWaitsBesideTheUnplacedOneWhileTheTargetsFolderIsNotThere) {
    TempFolder dir;
    FirstSwitch program(dir.path());
    const auto originals = snapshot(dir / "app");
    killed_and_damaged(program, dir.path(), kills[4], damages[1]);
    const fs::path app = dir / "app", away = dir / "app.away";
    fs::rename(app, away);
    {
        const auto opened = SwitchSession::open(switch_context());
        ASSERT_TRUE(opened) << opened.error();
        ASSERT_FALSE(opened.value().waiting().empty());
        for (const WaitingJournal& waiting : opened.value().waiting()) EXPECT_EQ(waiting.program, program_id);
    }
    EXPECT_FALSE(find_journal(switch_context()).value());
    fs::rename(away, app);
    expect_settled_by_a_start();
    expect_default_gives_back(program, dir.path(), originals);
}

// The targets' folder and the folder target read-only, as a user may keep them: a switch takes its
// owner's write permission on them for the moment and records that in its journal alone. Killed with
// the folder's copy staged, its journal zero-filled and set A edited, nothing can give it back: each
// start names the folders it may have left writable, and changes no mode. A folder the user has made
// read-only again is named no more.
TEST_F(FirstSwitchCutShort, ADamagedJournalNamesTheFoldersItsSwitchMayHaveLeftWritable) {
    TempFolder dir;
    FirstSwitch program(dir.path());
    const fs::path app = dir / "app", prof = dir / "app" / "prof";
    constexpr auto read_only = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(prof, read_only);
    fs::permissions(app, read_only);
    killed_and_damaged(program, dir.path(), kills[5], damages[1]);
    write_text(dir / "A" / "a.ini", "A a, edited");
    const auto named = [](const std::vector<fs::path>& folders) {
        std::string listed;
        for (const fs::path& folder : folders) listed += (listed.empty() ? "" : ", ") + folder.string();
        return " The switch may have made these folders writable for the moment; without its journal that could not "
               "be undone: " + listed + ". Please check their permissions.";
    };
    for (const std::vector<fs::path>& writable : {std::vector<fs::path>{app, prof}, std::vector<fs::path>{app}}) {
        const auto modes = std::pair(fs::status(app).permissions(), fs::status(prof).permissions());
        const auto opened = SwitchSession::open(switch_context());
        ASSERT_TRUE(opened) << opened.error();
        ASSERT_EQ(opened.value().waiting().size(), 1u) << listed_waiting(opened.value());
        const std::string& said = opened.value().waiting().front().reason;
        EXPECT_TRUE(said.ends_with(named(writable))) << said;
        EXPECT_EQ(std::pair(fs::status(app).permissions(), fs::status(prof).permissions()), modes);
        fs::permissions(prof, read_only);
    }
    fs::permissions(prof, fs::perms::owner_all);
    fs::permissions(app, fs::perms::owner_all);
}

// The program saved its file by writing a new one and renaming it over the copy the switch had put in
// place: the journal's copy is not there any more, and the file holds neither version.
TEST_F(FirstSwitchCutShort, ACopyChangedSinceKeepsTheJournalAndNamesWhereTheOriginalIs) {
    TempFolder dir;
    FirstSwitch program(dir.path());
    const fs::path live = dir / "app" / "a.ini", stranded = dir / "app" / ".quendrel" / "a.ini.new";
    {
        FaultyContext ops(switch_context());
        ops->before_matching(FileOp::Rename, stranded, [&ops] { ops->stop_at(1); });
        ASSERT_FALSE(program.switch_to(a_set, ops.core()));
    }
    ASSERT_EQ(read_text(stranded), "original a");
    write_text(dir / "app" / "a.ini.saving", "A a, edited");
    fs::rename(dir / "app" / "a.ini.saving", live);
    const auto files = snapshot(dir.path());

    for (int start = 0; start < 2; ++start) {
        const auto said = not_settled(SwitchSession::open(switch_context()));
        ASSERT_TRUE(said);
        EXPECT_NE(said->find(live.string() + " no longer matches its journal"), std::string::npos) << *said;
        const auto named = said->find("A switch cut short left " + stranded.string());
        EXPECT_NE(named, std::string::npos) << *said;
        EXPECT_LT(named, said->find("where an original may be")) << *said;
        expect_default_refused(program, dir.path(), files);
    }
}

}  // namespace
}  // namespace quendrel::testing
