/*
 * Checks `parse_command_line` against a table of argument lists and checks the layout of
 * `usage_text` in both languages. Each `GrammarCase` pairs an argument list with the request
 * expected from it, or `std::nullopt` where the list must be rejected. `by_name` builds the plain
 * Game/Fast style request and `with` derives variants from it. The usage test splits the text into
 * lines with `lines_of` and compares columns rather than whole strings, so the descriptions must
 * line up.
 */
#include "app/command_line_args.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/ui_language.h"
#include "support/case_name.h"

namespace quendrel {
namespace {

using Args = std::vector<std::string>;

// Only program and set are filled in; every other field keeps the default `CommandLineRequest`
// gives it, so a case that needs more changes it through `with`.
CommandLineRequest by_name(std::string program, std::string set) {
    CommandLineRequest request;
    request.program = std::move(program);
    request.set = std::move(set);
    return request;
}

struct GrammarCase {
    const char* name;
    Args args;
    std::optional<CommandLineRequest> expected;
};

// The request is taken by value, so `change` edits a copy: `with(game_fast, skip_edits = true)`
// yields Game/Fast with `skip_edits` set while `game_fast` itself stays as built.
CommandLineRequest with(CommandLineRequest request, auto change) {
    change(request);
    return request;
}

class ParseCommandLine : public ::testing::TestWithParam<GrammarCase> {};

// Both sides are optionals, so a case expecting `std::nullopt` passes only when the parser rejects
// the list, and a parsed request must match the expected one field by field.
TEST_P(ParseCommandLine, FollowsTheGrammar) { EXPECT_EQ(parse_command_line(GetParam().args), GetParam().expected); }

const CommandLineRequest game_fast = by_name("Game", "Fast");

// The rows pin the grammar down: options may come before, between or after the three positionals,
// and repeating a flag changes nothing. Only the first `--data-dir` counts, and the word after an
// option is taken as its value even when it looks like an option. An option that ends the list
// without a value counts as a fourth positional and fails the parse.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseCommandLine,
    ::testing::Values(
        GrammarCase{"names", {"--activate", "Game", "Fast"}, game_fast},
        GrammarCase{"ids",
                    {"--activate-id", "3", "5"},
                    with(by_name("3", "5"), [](auto& r) { r.by = ActivateBy::Id; })},
        GrammarCase{"skip_edits_first",
                    {"--skip-edits", "--activate", "Game", "Fast"},
                    with(game_fast, [](auto& r) { r.skip_edits = true; })},
        GrammarCase{"skip_edits_between",
                    {"--activate", "Game", "--skip-edits", "Fast"},
                    with(game_fast, [](auto& r) { r.skip_edits = true; })},
        GrammarCase{"options_twice",
                    {"--elevated", "--activate", "--elevated", "Game", "Fast", "--skip-edits", "--skip-edits"},
                    with(game_fast, [](auto& r) { r.skip_edits = r.elevated = true; })},
        GrammarCase{"first_data_dir_counts",
                    {"--data-dir", "/a", "--activate", "Game", "--data-dir", "/b", "Fast"},
                    with(game_fast, [](auto& r) { r.data_dir = "/a"; })},
        GrammarCase{"data_dir_value_may_look_like_an_option",
                    {"--activate", "Game", "Fast", "--data-dir", "--skip-edits"},
                    with(game_fast, [](auto& r) { r.data_dir = "--skip-edits"; })},
        GrammarCase{"session_folders_in_order",
                    {"--activate", "Game", "--session", "HOME=/home/a b", "Fast", "--session", "XDG_RUNTIME_DIR=/run/1=x"},
                    with(game_fast, [](auto& r) { r.session = {{"HOME", "/home/a b"}, {"XDG_RUNTIME_DIR", "/run/1=x"}}; })},
        GrammarCase{"session_without_a_value_is_a_positional", {"--activate", "Game", "Fast", "--session"}, std::nullopt},
        GrammarCase{"data_dir_last_is_a_positional", {"--activate", "Game", "Fast", "--data-dir"}, std::nullopt},
        GrammarCase{"fourth_positional", {"--activate", "Game", "Fast", "extra"}, std::nullopt},
        GrammarCase{"options_are_case_sensitive", {"--activate", "Game", "Fast", "--Skip-Edits"}, std::nullopt},
        GrammarCase{"unknown_option", {"--help"}, std::nullopt},
        GrammarCase{"two_positionals", {"--activate", "Game"}, std::nullopt},
        GrammarCase{"unknown_first_positional", {"--bogus", "Game", "Fast"}, std::nullopt},
        GrammarCase{"activate_not_first", {"Game", "--activate", "Fast"}, std::nullopt}),
    testing::case_name);

// `std::getline` drops each `'\n'`, and a trailing newline leaves no empty last entry, so the size
// is the number of printed lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(UsageText, NamesTheProgramAndAlignsTheDescriptions) {
    for (bool english : {true, false}) {
        const auto lines = lines_of(usage_text(english ? UiLanguage::English : UiLanguage::German, "quendrel-x"));
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], english ? "Usage:" : "Aufruf:");
        const std::string tray = english ? "Start tray application" : "Tray-Anwendung starten";
        const std::string activate = english ? "Activate config set and exit" : "Configset aktivieren und beenden";
        const std::string program = english ? "\"<Program>\"" : "\"<Programm>\"";
        // The first line pads the 10-character program name with 35 spaces, so its description
        // starts at column 45; the next check requires the `--activate` line's description to
        // start at that same column.
        EXPECT_EQ(lines[1], "quendrel-x" + std::string(35, ' ') + tray);
        EXPECT_TRUE(lines[2].starts_with("quendrel-x --activate " + program + " \"<Set>\" "));
        EXPECT_EQ(lines[1].find(tray), lines[2].find(activate));
        EXPECT_TRUE(lines[2].ends_with(activate));
    }
}

}  // namespace
}  // namespace quendrel
