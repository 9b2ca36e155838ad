// A run with administrator rights keeps its journal in a folder of its own and carries out no journal
// of the user's data folder, which only the user's own run settles; the user's own run leaves a
// program alone while a switch of it with administrator rights is unsettled, and offers such a run.
// (Who may write the folder is the entry point's to see to; tests/app/elevated_run_test.cpp runs it.)

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/ui_language.h"
#include "platform/fake/fake_termination.h"
#include "platform/fake/faulty_context.h"
#include "program_fixture.h"
#include "switcher/activate_set.h"
#include "switcher/elevated_journal.h"
#include "switcher/switch_journal_file.h"
#include "switching.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr Id game = 1, other = 5, default_set = 2, set_a = 3;

class ElevatedJournal : public ::testing::Test {
protected:
    void SetUp() override {
        switch_context().text_language->choose(UiLanguage::English);
        for (const auto& entry : fs::directory_iterator(switch_data_folder())) fs::remove_all(entry.path());
        fs::create_directories(journals);
        fs::permissions(journals, fs::perms::owner_all, fs::perm_options::replace);
        write_text(live, "original");
        write_text(dir / "A" / "a.ini", "A");
        write_text(other_live, "other's original");
        write_text(dir / "B" / "b.ini", "B");
        programs = {{game, "Game", {file_target(11, live)},
                     {config_set(default_set, "Default", {}), config_set(set_a, "A", {{11, dir / "A" / "a.ini"}})}},
                    {other, "Other", {file_target(12, other_live)},
                     {config_set(6, "Default", {}), config_set(7, "B", {{12, dir / "B" / "b.ini"}})}}};
        keep_config_on_disk(programs);
    }

    // A switch of Game to set A in a session of `core` (with `elevated` for a run with administrator
    // rights started for that program), its clearing done.
    Result<SwitchOutcome, SwitchError> switch_game(const CoreContext& core, std::optional<Id> elevated = std::nullopt) {
        auto session = SwitchSession::open(core, switch_lock_wait,
                                           elevated ? std::optional(ElevatedScope{nullptr, *elevated}) : std::nullopt);
        if (!session) return Result<SwitchOutcome, SwitchError>::failure({session.error(), false});
        return cleaned_up(activate_set(session.value(), programs, state, game, set_a, false));
    }

    // Game's switch, with the power gone as set A's copy is about to take the original's place.
    void cut_short(const CoreContext& core, std::optional<Id> elevated = std::nullopt) {
        FaultyContext ops(core);
        ops->before_matching(FileOp::Rename, dir / "app" / ".quendrel" / "a.ini.new", [&] { ops->cut_power_at(1); });
        ASSERT_FALSE(switch_game(ops.core(), elevated));
    }

    TempFolder dir;
    fs::path live = dir / "app" / "a.ini";
    fs::path other_live = dir / "other" / "b.ini";
    fs::path journals = switch_data_folder() / elevated_journal_folder_name(game);
    const CoreContext elevated_core{system_clock(),
                                    switch_context().files,
                                    testing::unrequested_termination(),
                                    switch_data_folder(),
                                    std::make_unique<TextLanguage>(UiLanguage::English),
                                    journals};
    std::vector<Program> programs;
    State state;
};

TEST_F(ElevatedJournal, AJournalInTheUsersDataFolderIsLeftToTheUsersOwnRun) {
    cut_short(switch_context());
    const fs::path journal = switch_data_folder() / journal_file_name;
    const std::string text = read_text(journal);
    const auto before = snapshot(dir.path());

    const auto refused = SwitchSession::open(elevated_core, switch_lock_wait, ElevatedScope{nullptr, game});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "An interrupted switch is recorded in " + journal.native() +
                                   ": only Quendrel run without administrator rights finishes or undoes it. Please "
                                   "start Quendrel once as usual; nothing was changed.");
    EXPECT_EQ(snapshot(dir.path()), before);
    EXPECT_EQ(read_text(journal), text);

    const auto own = SwitchSession::open(switch_context());
    ASSERT_TRUE(own) << own.error();
    ASSERT_FALSE(own.value().recovered().empty());
    EXPECT_TRUE(own.value().recovered().front().starts_with("An interrupted switch to \u201cA\u201d for Game was undone"))
        << own.value().recovered().front();
    EXPECT_EQ(read_text(live), "original");
}

TEST_F(ElevatedJournal, ASwitchWithAdministratorRightsCutShortIsLeftToSuchARun) {
    cut_short(elevated_core, game);
    EXPECT_FALSE(fs::exists(switch_data_folder() / journal_file_name));
    EXPECT_TRUE(fs::exists(journals / journal_file_name));
    const auto before = snapshot(dir.path());

    // The user's own run switches other programs, but not this one.
    const auto refused = switch_game(switch_context());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message,
              "A switch of \u201cGame\u201d with administrator rights was cut short: only a run with administrator "
              "rights can finish or undo it (" + journals.native() + ").");
    EXPECT_TRUE(refused.error().access_denied);  // the retry with administrator rights is offered
    EXPECT_EQ(snapshot(dir.path()), before);
    {
        auto session = SwitchSession::open(switch_context());
        ASSERT_TRUE(session) << session.error();
        const auto switched = cleaned_up(activate_set(session.value(), programs, state, other, 7, false));
        ASSERT_TRUE(switched) << switched.error().message;
        EXPECT_EQ(read_text(other_live), "B");
    }

    // The next such run settles it first.
    const auto settled = SwitchSession::open(elevated_core, switch_lock_wait, ElevatedScope{nullptr, game});
    ASSERT_TRUE(settled) << settled.error();
    ASSERT_FALSE(settled.value().recovered().empty());
    EXPECT_TRUE(settled.value().recovered().front().starts_with("An interrupted switch to \u201cA\u201d for Game was undone"))
        << settled.value().recovered().front();
    EXPECT_EQ(read_text(live), "original");
    EXPECT_TRUE(fs::is_empty(journals));
}

// What such a run leaves when it ends is an empty folder: the user's own run removes it and switches.
TEST_F(ElevatedJournal, TheEmptyFolderOfSuchARunIsRemovedByTheUsersOwnRun) {
    const auto elevated = switch_game(elevated_core, game);
    ASSERT_TRUE(elevated) << elevated.error().message;
    EXPECT_EQ(read_text(live), "A");
    EXPECT_TRUE(fs::is_empty(journals));

    auto session = SwitchSession::open(switch_context());
    ASSERT_TRUE(session) << session.error();
    const auto back = cleaned_up(activate_set(session.value(), programs, state, game, default_set, false));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(read_text(live), "original");
    EXPECT_FALSE(fs::exists(journals));
}

// A run started for one program keeps its journal where only that program's runs look: it switches
// no other.
TEST_F(ElevatedJournal, ARunWithAdministratorRightsSwitchesOnlyItsOwnProgram) {
    const auto before = snapshot(dir.path());
    const auto refused = switch_game(elevated_core, other);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "A run with administrator rights switches only the program it was started for.");
    EXPECT_EQ(snapshot(dir.path()), before);
}

}  // namespace
}  // namespace quendrel::testing
