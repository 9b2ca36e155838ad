/*
 * Tests take_reloaded_state, which takes a reloaded State in place of the current one and sets the
 * AppStatus to match. A parameterized table covers the status rules: a success stays when nothing
 * changed, a failure becomes "Status updated", and a changed active set is announced by its set
 * and program name. Each case is named by testing::case_name from its name field. A separate test
 * checks the German wording of the same announcement.
 */
#include "app/reload.h"

#include <gtest/gtest.h>

#include "base/ui_language.h"
#include "support/case_name.h"

namespace quendrel {
namespace {

ConfigSet named_set(Id id, const char* name) {
    ConfigSet result;
    result.id = id;
    result.name = name;
    return result;
}

// Two programs: Game (Default 2, Fast 3) and Editor (Default 5, Dark 6).
const std::vector<Program> game_and_editor = {Program{1, "Game", {}, {named_set(2, "Default"), named_set(3, "Fast")}},
                                              Program{4, "Editor", {}, {named_set(5, "Default"), named_set(6, "Dark")}}};

// Builds a State whose only non-default member is the active map from program id to set id.
State active(std::map<Id, Id> entries) {
    State state;
    state.active = std::move(entries);
    return state;
}

// One table row: the State and AppStatus before the call, the State read back, and the status the
// call must leave.
struct ReloadCase {
    const char* name;
    State before;
    AppStatus status_before;
    State reloaded;
    AppStatus expected_status;
};

class TakeReloadedState : public ::testing::TestWithParam<ReloadCase> {};

TEST_P(TakeReloadedState, SetsTheStatusAndTakesTheState) {
    const ReloadCase& c = GetParam();
    State state = c.before;
    AppStatus status = c.status_before;
    // State and status are passed by reference and changed in place; the Program list supplies the
    // names for the message.
    take_reloaded_state(UiLanguage::English, game_and_editor, state, status, c.reloaded);
    // Whatever the status becomes, the state must end equal to the reloaded one.
    EXPECT_EQ(state, c.reloaded);
    EXPECT_EQ(status, c.expected_status);
}

const AppStatus ready = AppStatus::success("Ready");
const AppStatus failed_status = AppStatus::failure("Switch failed");

// Worked rows: in later_program_wins both Game (1→3) and Editor (4→6) change, and Editor, later in
// game_and_editor, is named. In back_to_default Editor drops out of the map, which announces its
// Default. Set 99 is not among Game's sets, so it counts as Default, which is no change, and Ready
// stays. In fingerprints_only only State's second member differs, so Ready stays too.
INSTANTIATE_TEST_SUITE_P(
    Table, TakeReloadedState,
    ::testing::Values(
        ReloadCase{"no_change_keeps_a_success", active({}), ready, active({}), ready},
        ReloadCase{"no_change_replaces_a_failure", active({{1, 3}}), failed_status, active({{1, 3}}),
                   AppStatus::success("Status updated")},
        ReloadCase{"one_change", active({}), failed_status, active({{1, 3}}),
                   AppStatus::success("\u201c" "Fast\u201d activated for Game")},
        ReloadCase{"later_program_wins", active({}), ready, active({{1, 3}, {4, 6}}),
                   AppStatus::success("\u201c" "Dark\u201d activated for Editor")},
        ReloadCase{"back_to_default", active({{4, 6}}), ready, active({}),
                   AppStatus::success("\u201c" "Default\u201d activated for Editor")},
        ReloadCase{"deleted_set_counts_as_default", active({}), ready, active({{1, 99}}), ready},
        ReloadCase{"fingerprints_only", active({}), ready,
                   State{{}, {{7, 42}}}, ready}),
    testing::case_name);

// German uses „…“ quotes and puts the verb last: the Fast for Game activation message worded as
// the German UI does it.
TEST(TakeReloadedState, WordsTheMessageInGerman) {
    State state;
    AppStatus status = ready;
    take_reloaded_state(UiLanguage::German, game_and_editor, state, status, active({{1, 3}}));
    EXPECT_EQ(status, AppStatus::success("\u201e"
                                         "Fast\u201c f\u00fcr Game aktiviert"));
}

}  // namespace
}  // namespace quendrel
