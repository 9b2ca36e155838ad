/*
 * Checks how a program's active config set is chosen and which alternative file each set puts in
 * place of each target. A set recorded in State wins only when it names an existing set of that
 * same program; otherwise the first set in the program's list, its Default, is used. A program
 * with no sets gives 0. set_versions yields one entry per target, in the program's target order:
 * the set's first alternative for that target, or null.
 */
#include "model/active_set.h"

#include <gtest/gtest.h>

namespace quendrel {
namespace {

// Program 3 with targets 4 and 5, its Default set 6 and the sets 7 and 9.
Program game_program() {
    Program program{3, "Game", {{4, "/g/a.ini", TargetKind::File}, {5, "/g/profile", TargetKind::Folder}}, {}};
    // The Default set lists an alternative for target 4, yet paths(6) below expects null for every
    // target, so this entry is never handed out.
    program.sets.push_back({6, "Default", std::nullopt, {{4, "/ignored"}}});
    // Two alternatives for target 4 show that only the first counts, and target 99 does not exist
    // in the program, so it adds no entry.
    program.sets.push_back({7, "Hard", std::nullopt, {{4, "%XDG_DATA_HOME%/hard.ini"}, {4, "/second"}, {99, "/x"}}});
    // The alternatives come in an order unlike the targets', so the results (/first for 4, then /p
    // for 5) must follow the program's target order, not the set's.
    program.sets.push_back({9, "Mixed", std::nullopt, {{5, "/p"}, {99, "/x"}, {4, "/first"}, {5, "/q"}, {4, "/next"}}});
    return program;
}

TEST(ActiveSet, RecordedSetOrTheFirst) {
    const Program program = game_program();
    struct Case {
        std::map<Id, Id> active;
        Id expected;
    };
    const Case cases[] = {
        {{}, 6},
        {{{3, 7}}, 7},
        {{{3, 8}}, 6},  // a deleted set
        {{{2, 7}}, 6},  // another program's entry
    };
    for (const Case& c : cases) EXPECT_EQ(active_set_of(State{c.active, {}}, program), c.expected);
    // A recorded choice of 7 for a program with no sets at all still gives 0, since there is no
    // set to fall back on.
    EXPECT_EQ(active_set_of(State{{{3, 7}}, {}}, Program{3, "Empty", {}, {}}), 0u);
}

TEST(ActiveSet, TheDefaultSetIsTheFirstWhateverItsId) {
    Program program = game_program();
    EXPECT_TRUE(is_default_set(program, 6));
    EXPECT_FALSE(is_default_set(program, 7));
    // After the swap, set 9 "Mixed" is first, so the Default is decided by position, not by id or
    // name.
    std::swap(program.sets[0], program.sets[2]);
    EXPECT_EQ(default_set_of(program).id, 9u);
    EXPECT_TRUE(is_default_set(program, 9));
    EXPECT_FALSE(is_default_set(program, 6));
    EXPECT_FALSE(is_default_set(Program{3, "Empty", {}, {}}, 0));
}

TEST(SetVersions, FirstFileOfEachTargetInTheProgramsOrder) {
    const Program program = game_program();
    using Paths = std::vector<std::optional<std::string>>;
    const auto paths = [&](Id set_id) {
        Paths found;
        for (const Alternative* version : set_versions(program, set_id))
            found.push_back(version ? std::optional(version->path) : std::nullopt);
        return found;
    };
    EXPECT_EQ(paths(7), (Paths{"%XDG_DATA_HOME%/hard.ini", std::nullopt}));
    EXPECT_EQ(paths(9), (Paths{"/first", "/p"}));
    EXPECT_EQ(paths(6), (Paths{std::nullopt, std::nullopt}));  // the Default set keeps the originals
    // An unknown set id still gives one null per target rather than an empty list.
    EXPECT_EQ(paths(42), (Paths{std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace quendrel
