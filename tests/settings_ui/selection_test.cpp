/*
 * Checks how a stored program and set selection is resolved against the records. Each case sets
 * selected_program and selected_set. It expects selected_program_and_set to return the resolved
 * ids and selected_program_set_records to return the matching records, or both to return nothing.
 * A selected program that no longer exists yields nothing. A missing or unknown set, or one
 * belonging to another program, falls back to that program's active set, or to its Default when
 * none is active.
 */
#include "settings_ui/selection.h"

#include <gtest/gtest.h>

#include "settings_ui/model_fixtures.h"
#include "support/case_name.h"

namespace quendrel {
namespace {

using testing::config_set;
using testing::program;

// expected is empty only when no program can be resolved.
struct SelectionCase {
    std::string name;
    std::optional<Id> program;
    std::optional<Id> set;
    std::optional<SetRef> expected;
};

class SelectionTest : public ::testing::TestWithParam<SelectionCase> {};

// Program 1 has sets 2 (Default) and 3, with 3 active; program 4 has only its Default set 5.
TEST_P(SelectionTest, ResolvesStaleIdsToTheActiveSet) {
    Records records;
    records.config.programs = {program(1, "A", {}, {config_set(2, "Default"), config_set(3, "Night")}),
                               program(4, "B", {}, {config_set(5, "Default")})};
    records.state.active[1] = 3;
    AppState app;
    app.selected_program = GetParam().program;
    app.selected_set = GetParam().set;
    EXPECT_EQ(selected_program_and_set(records, app), GetParam().expected);
    const auto selected = selected_program_set_records(records, app);
    ASSERT_EQ(selected.has_value(), GetParam().expected.has_value());
    if (selected) {
        EXPECT_EQ(selected->program.id, GetParam().expected->program);
        EXPECT_EQ(selected->set.id, GetParam().expected->set);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionTest,
    ::testing::Values(SelectionCase{"nothing", std::nullopt, std::nullopt, std::nullopt},
                      SelectionCase{"deleted_program", 9, 2, std::nullopt},
                      SelectionCase{"no_set", 1, std::nullopt, SetRef{1, 3}},
                      SelectionCase{"chosen_set", 1, 2, SetRef{1, 2}},
                      SelectionCase{"deleted_set", 1, 7, SetRef{1, 3}},
                      SelectionCase{"set_of_another_program", 4, 3, SetRef{4, 5}}),
    testing::case_name);

}  // namespace
}  // namespace quendrel
