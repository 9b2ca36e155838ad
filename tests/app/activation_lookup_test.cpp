/*
 * Checks the activation lookups. names_match compares names case-insensitively by Unicode rules
 * but otherwise exactly, find_program takes a program by name or by a decimal id, and find_set
 * does the same among one program's sets. programs() gives two programs whose names differ only in
 * case, so a name lookup shows which one wins.
 */
#include "app/activation_lookup.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace quendrel {
namespace {

struct NameCase {
    const char* name;
    const char* typed;
    const char* stored;
    bool match;
};

class NamesMatch : public ::testing::TestWithParam<NameCase> {};

TEST_P(NamesMatch, IgnoresCase) {
    EXPECT_EQ(names_match(GetParam().typed, GetParam().stored), GetParam().match)
        << GetParam().typed << " / " << GetParam().stored;
}

// Invalid UTF-8 bytes match only when both sides carry them; a trailing blank or a missing letter
// is never ignored.
INSTANTIATE_TEST_SUITE_P(Table, NamesMatch,
                         ::testing::Values(NameCase{"ascii_case", "MEIN SPIEL", "mein spiel", true},
                                          NameCase{"umlaut_case", "\u00c4RGER", "\u00e4rger", true},  // only by Unicode rules
                                          NameCase{"trailing_blank", "Game", "Game ", false},
                                          NameCase{"prefix", "Game", "Gam", false},
                                          NameCase{"both_empty", "", "", true},
                                          NameCase{"umlaut_is_not_its_base_letter", "\u00c4rger", "Arger", false},
                                          NameCase{"accent_case", "\u00c9cole", "\u00e9COLE", true},
                                          NameCase{"cyrillic_case", "\u0418\u0413\u0420\u0410", "\u0438\u0433\u0440\u0430", true},
                                          NameCase{"invalid_bytes", "Spiel\xFF", "SPIEL\xFF", true},
                                          NameCase{"invalid_is_not_a_letter", "Spiel\xFF", "Spiel", false}),
                         testing::case_name);

ConfigSet set(Id id, const char* name) {
    ConfigSet result;
    result.id = id;
    result.name = name;
    return result;
}

std::vector<Program> programs() {
    return {Program{7, "Game", {}, {set(8, "Default"), set(12, "Fast")}},
            Program{20, "GAME", {}, {set(21, "Default")}},
            Program{30, "Editor", {}, {set(31, "Default")}}};
}


TEST(FindProgram, ByNameTakesTheFirstInConfigurationOrder) {
    const auto list = programs();
    // "game" matches both "Game" (7) and "GAME" (20), and the first in configuration order wins.
    // The name "7" is not read as an id.
    EXPECT_EQ(find_program(list, ActivateBy::Name, "game"), &list[0]);
    EXPECT_EQ(find_program(list, ActivateBy::Name, "editor"), &list[2]);
    EXPECT_EQ(find_program(list, ActivateBy::Name, "7"), nullptr);
}

TEST(FindProgram, ByIdAcceptsOnlyDecimalNumbers) {
    const auto list = programs();
    // An optional "+" and leading zeros are accepted, while "-", blanks and trailing letters are
    // not. 4294967296 is one past the 32-bit range and 4294967303 is that plus 7, so a lookup that
    // wrapped would wrongly find program 7.
    const std::vector<std::pair<const char*, const Program*>> table = {
        {"7", &list[0]},  {"+7", &list[0]},     {"0030", &list[2]},       {"4294967296", nullptr},
        {"-7", nullptr},  {"+", nullptr},       {"7a", nullptr},          {" 7", nullptr},
        {"", nullptr},    {"Game", nullptr},    {"4294967303", nullptr}};
    for (const auto& [typed, expected] : table) {
        EXPECT_EQ(find_program(list, ActivateBy::Id, typed), expected) << typed;
    }
}

TEST(FindSet, LooksOnlyAmongTheProgramsSets) {
    const auto list = programs();
    EXPECT_EQ(find_set(list[0], ActivateBy::Name, "FAST"), &list[0].sets[1]);
    // "012" reads as 12, the Fast set. Id 21 belongs to the second program, so the first program's
    // lookup finds nothing.
    EXPECT_EQ(find_set(list[0], ActivateBy::Id, "012"), &list[0].sets[1]);
    EXPECT_EQ(find_set(list[0], ActivateBy::Id, "21"), nullptr);
    EXPECT_EQ(find_set(list[1], ActivateBy::Name, "Fast"), nullptr);
}

}  // namespace
}  // namespace quendrel
