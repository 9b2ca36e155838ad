// A program's first switch, killed after it put a copy in place: the original is then at a helper's
// name that no later switch looks at. Where the start cannot settle the switch, because its journal
// was damaged (emptied, or zero-filled as a file system may leave a file whose bytes never reached the
// disk) or the files changed since, it keeps the journal where it is, names that helper and changes
// nothing, and no switch reports success over it, the Default set's included. Where the switch had
// put nothing in place, or every original is kept as a backup, a damaged journal is set aside, and the
// Default set gives every original back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/state_file.h"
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
    const char* stranded;  // the helper that then holds an original; none where no original is stranded
};

const Kill kills[] = {
    {"staging_the_folder", FileOp::MakeFolder, "app/.quendrel/prof.new/sub", nullptr},
    {"the_file_put_in_place", FileOp::Rename, "app/.quendrel/a.ini.new", "app/.quendrel/a.ini.new"},
    {"the_folder_put_in_place", FileOp::Rename, "app/.quendrel/prof.new", "app/.quendrel/prof.new"},
    {"placed", FileOp::RemoveFile, "data/switch-journal.json", nullptr},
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

TEST_F(FirstSwitchCutShort, ADamagedJournalIsKeptWhereAnOriginalIsStrandedAndElseDefaultGivesEveryOriginalBack) {
    for (const Kill& kill : kills) {
        for (const Damage& damage : damages) {
            SCOPED_TRACE(std::string(kill.name) + ", " + damage.name);
            empty_data_folder();
            TempFolder dir;
            FirstSwitch program(dir.path());
            const auto originals = snapshot(dir / "app");
            {
                FaultyContext ops(switch_context());
                const fs::path at = std::string_view(kill.path).starts_with("data/")
                                        ? switch_data_folder() / fs::path(kill.path).filename()
                                        : dir / kill.path;
                ops->before_matching(kill.op, at, [&ops] { ops->stop_at(1); });
                (void)program.switch_to(a_set, ops.core());
            }
            const auto journal = journal_file();
            ASSERT_TRUE(journal);
            const std::string damaged = damage.of(read_text(*journal));
            write_text(*journal, damaged);
            const auto files = snapshot(dir.path());

            const auto started = SwitchSession::open(switch_context());
            if (kill.stranded != nullptr) {
                ASSERT_FALSE(started);
                EXPECT_NE(started.error().find((dir / kill.stranded).string()), std::string::npos) << started.error();
                EXPECT_NE(started.error().find(journal->string() + " stays"), std::string::npos) << started.error();
                EXPECT_EQ(read_text(*journal), damaged);
                const auto to_default = program.switch_to(default_set);
                EXPECT_FALSE(to_default);
                EXPECT_EQ(snapshot(dir.path()), files);
                continue;
            }
            // A placed journal set aside leaves the one that still waited to go, which the next start
            // settles.
            if (journal_file()) {
                EXPECT_TRUE(SwitchSession::open(switch_context()));
            }
            EXPECT_FALSE(journal_file());
            // The copies the switch had staged beside the originals went with the journal, and were named.
            for (const char* copy : {"a.ini.new", "prof.new"}) {
                const fs::path staged = dir / "app" / ".quendrel" / copy;
                EXPECT_FALSE(fs::exists(staged)) << copy;
                if (!files.contains("app/.quendrel/" + std::string(copy))) continue;
                ASSERT_FALSE(started);
                EXPECT_NE(started.error().find(staged.string()), std::string::npos) << started.error();
            }
            const auto to_default = program.switch_to(default_set);
            ASSERT_TRUE(to_default) << to_default.error().message;
            const auto after = snapshot(dir / "app");
            for (const auto& [entry, content] : originals) EXPECT_EQ(after.at(entry), content) << entry;
            const auto state = load_state(switch_context());
            ASSERT_TRUE(state) << state.error();
            EXPECT_FALSE(state.value().state.active.contains(program_id) &&
                         state.value().state.active.at(program_id) != default_set);
        }
    }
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
        ASSERT_TRUE(journal_left());
        EXPECT_FALSE(program.switch_to(default_set));
        EXPECT_EQ(snapshot(dir.path()), files);
    }
}

}  // namespace
}  // namespace quendrel::testing
