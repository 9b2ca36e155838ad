/*
 * Checks contract_path, which rewrites a path inside HOME or an XDG base folder to begin with a
 * %NAME% reference to that folder, and expand_path, which puts the folders' values back for known
 * references. A UserFolders holds the variables plus the account's home from the password
 * database, and with() lays each test's settings over plain_user. The tables cover unset XDG
 * defaults, the longest match, ties between equal values, slash and dot spellings, and non-UTF-8
 * bytes. The later tests check the plain form of expanded paths, the fallback to the account home,
 * and reading the real environment.
 */
#include "paths/stored_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/user_folders.h"

namespace quendrel {
namespace {

// Variables to set (a value) or to leave out (nothing), in order.
using EnvironmentSettings = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Works on a copy of folders, in order: a value sets or replaces the variable, nothing erases it,
// so a later entry for the same name wins.
UserFolders with(UserFolders folders, const EnvironmentSettings& settings) {
    for (const auto& [name, value] : settings) {
        if (value) folders.variables.insert_or_assign(name, *value);
        else folders.variables.erase(name);
    }
    return folders;
}

// A user whose XDG variables are all unset, so each stands for its default under HOME; the password
// database knows another home, which counts only without HOME.
const UserFolders plain_user{{{"HOME", "/home/ann"}}, "/home/account"};

struct ContractCase {
    const char* label;
    EnvironmentSettings environment;  // applied over plain_user
    std::string path;
    std::string stored;
};

// Lets googletest print a failing case by its label rather than dumping the struct's bytes.
void PrintTo(const ContractCase& c, std::ostream* out) { *out << c.label; }

class ContractPath : public ::testing::TestWithParam<ContractCase> {};

TEST_P(ContractPath, StoresAndExpandsBack) {
    const ContractCase& c = GetParam();
    const UserFolders user = with(plain_user, c.environment);
    EXPECT_EQ(contract_path(user, c.path), c.stored);
    // Stored text containing the replacement character has lost the original bytes and cannot
    // expand back, so the round trip is checked only otherwise; lexically_normal makes a trailing
    // "/" or "." irrelevant to the comparison.
    if (c.stored.find("\xEF\xBF\xBD") == std::string::npos) {
        // The same file: a value's trailing "/" is kept when expanding.
        EXPECT_EQ(expand_path(user, c.stored).lexically_normal(), std::filesystem::path(c.path).lexically_normal());
    }
}

// Once XDG_CONFIG_HOME is set to /cfg, ~/.config is no longer the config folder and falls back to
// %HOME%. A longer matching value beats HOME, for example /home/ann/d over /home/ann. Of two equal
// values, the one listed earlier in the table wins, here STATE over CACHE. A value that is not
// UTF-8 never matches, and the path is stored with its bad byte replaced.
const ContractCase contract_cases[] = {
    {"unset_xdg_stands_for_its_default", {}, "/home/ann/.config/game/a.ini", "%XDG_CONFIG_HOME%/game/a.ini"},
    {"unset_data_home", {}, "/home/ann/.local/share/game", "%XDG_DATA_HOME%/game"},
    {"unset_state_home", {}, "/home/ann/.local/state/g/s", "%XDG_STATE_HOME%/g/s"},
    {"unset_cache_home", {}, "/home/ann/.cache/g", "%XDG_CACHE_HOME%/g"},
    {"empty_xdg_counts_as_unset", {{"XDG_CONFIG_HOME", ""}}, "/home/ann/.config/a", "%XDG_CONFIG_HOME%/a"},
    {"set_xdg_replaces_the_default", {{"XDG_CONFIG_HOME", "/cfg"}}, "/home/ann/.config/a", "%HOME%/.config/a"},
    {"set_xdg_value_matches", {{"XDG_CONFIG_HOME", "/cfg"}}, "/cfg/game/a.ini", "%XDG_CONFIG_HOME%/game/a.ini"},
    {"name_that_only_starts_like_the_folder", {}, "/home/ann/.configs/a", "%HOME%/.configs/a"},
    {"the_folder_itself", {}, "/home/ann", "%HOME%"},
    {"the_xdg_folder_itself", {}, "/home/ann/.cache", "%XDG_CACHE_HOME%"},
    {"longest_value_wins", {{"XDG_DATA_HOME", "/home/ann/d"}}, "/home/ann/d/x", "%XDG_DATA_HOME%/x"},
    {"equal_values_keep_table_order",
     {{"XDG_STATE_HOME", "/srv/same"}, {"XDG_CACHE_HOME", "/srv/same"}},
     "/srv/same/x",
     "%XDG_STATE_HOME%/x"},
    {"value_with_trailing_slashes", {{"XDG_CACHE_HOME", "/tmp/c//"}}, "/tmp/c/x", "%XDG_CACHE_HOME%/x"},
    {"value_of_only_slashes_is_ignored", {{"XDG_CACHE_HOME", "/"}}, "/etc/x", "/etc/x"},
    {"case_matters", {}, "/HOME/ann/x", "/HOME/ann/x"},
    {"unrelated_path", {}, "/opt/game/a.ini", "/opt/game/a.ini"},
    {"relative_path", {}, "game/a.ini", "game/a.ini"},
    {"invalid_utf8_in_the_value_takes_no_part", {{"XDG_DATA_HOME", "/d\xff"}}, "/d\xff/x", "/d\xEF\xBF\xBD/x"},
    {"invalid_utf8_in_the_path", {}, "/home/ann/\xfe.ini", "%HOME%/\xEF\xBF\xBD.ini"},
    // A relative value is ignored, as the base directory rules say: its default holds.
    {"relative_xdg_stands_for_its_default", {{"XDG_CONFIG_HOME", "cfg"}}, "/home/ann/.config/a",
     "%XDG_CONFIG_HOME%/a"},
    {"home_with_a_dot_name", {{"HOME", "/home/./ann/"}}, "/home/ann/x", "%HOME%/x"},
};

// The label becomes the test's name, so each row shows up under its own name.
INSTANTIATE_TEST_SUITE_P(Table, ContractPath, ::testing::ValuesIn(contract_cases),
                         [](const auto& info) { return std::string(info.param.label); });

struct ExpandCase {
    const char* label;
    std::string stored;
    std::string expanded;
};

void PrintTo(const ExpandCase& c, std::ostream* out) { *out << c.label; }

class ExpandPath : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandPath, ReplacesKnownReferencesOnly) {
    // A has an absolute value, B a relative one, UNSET is removed and BAD is not UTF-8; together
    // they cover every kind of reference in the table below.
    const UserFolders user = with(plain_user, {{"A", "/a"}, {"B", "b"}, {"UNSET", std::nullopt}, {"BAD", "\xff"}});
    EXPECT_EQ(expand_path(user, GetParam().stored).native(), GetParam().expanded);
}

// Only %NAME% with a set, UTF-8 value is replaced, even a relative one such as B; a lone or
// unclosed percent sign, an empty name and an unknown name stay as written.
const ExpandCase expand_cases[] = {
    {"known_folder", "%XDG_CONFIG_HOME%/x.ini", "/home/ann/.config/x.ini"},
    {"unset_variable_stays", "%UNSET%/x.ini", "%UNSET%/x.ini"},
    {"lone_percent_stays", "100%", "100%"},
    {"empty_name_stays", "a%%b", "a%%b"},
    {"references_anywhere", "%A%/%B%", "/a/b"},
    {"text_around_references", "x%B%y%B%z", "xbybz"},
    {"invalid_utf8_value_stays", "%BAD%/x", "%BAD%/x"},
    {"unclosed_after_a_reference", "%B%/%A", "b/%A"},
    {"plain_path", "/etc/x", "/etc/x"},
};

INSTANTIATE_TEST_SUITE_P(Table, ExpandPath, ::testing::ValuesIn(expand_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// Whatever spelling a folder's value has, a stored path comes back with single "/" and the value's
// plain form; a relative XDG value is never taken as it is.
TEST(StoredPath, ExpandedPathsHaveTheFoldersPlainForm) {
    // Slashes are collapsed and "." components dropped; a HOME of "/" gives "/x", and a relative
    // XDG value is replaced by its default under HOME.
    const struct {
        EnvironmentSettings environment;
        std::string stored;
        std::string expanded;
    } cases[] = {
        {{{"HOME", "/h/"}}, "%HOME%/x", "/h/x"},
        {{{"HOME", "/h//"}}, "%HOME%/x", "/h/x"},
        {{{"HOME", "/h/./u/."}}, "%HOME%/x", "/h/u/x"},
        {{{"HOME", "/"}}, "%HOME%/x", "/x"},
        {{{"HOME", "/"}}, "%XDG_CONFIG_HOME%/x", "/.config/x"},
        {{{"HOME", "/h/"}}, "%XDG_CACHE_HOME%/x", "/h/.cache/x"},
        {{{"XDG_CONFIG_HOME", "/c//d/"}}, "%XDG_CONFIG_HOME%/x", "/c/d/x"},
        {{{"XDG_CONFIG_HOME", "relative"}}, "%XDG_CONFIG_HOME%/x", "/home/ann/.config/x"},
        {{{"XDG_DATA_HOME", "./share"}}, "%XDG_DATA_HOME%/x", "/home/ann/.local/share/x"},
    };
    for (const auto& c : cases) {
        const UserFolders user = with(plain_user, c.environment);
        // Every case sets exactly one variable to a value, so the first setting's value can be
        // printed without a check.
        EXPECT_EQ(expand_path(user, c.stored).native(), c.expanded) << c.stored << " " << c.environment[0].second.value();
        // Contracting the expanded path and expanding it again must give the same text back.
        EXPECT_EQ(expand_path(user, contract_path(user, c.expanded)).native(), c.expanded) << c.expanded;
    }
}

TEST(StoredPath, HomeComesFromThePasswordDatabaseWhenUnsetOrEmpty) {
    // An unset HOME and an empty HOME both fall back to the account home, after which /home/ann is
    // just an ordinary path.
    for (const UserFolders& user : {with(plain_user, {{"HOME", std::nullopt}}), with(plain_user, {{"HOME", ""}})}) {
        EXPECT_EQ(expand_path(user, "%HOME%/x").native(), "/home/account/x");
        EXPECT_EQ(expand_path(user, "%XDG_CACHE_HOME%").native(), "/home/account/.cache");
        EXPECT_EQ(contract_path(user, "/home/account/x"), "%HOME%/x");
        EXPECT_EQ(contract_path(user, "/home/ann/x"), "/home/ann/x");
    }
}

// The process's environment as the entry point reads it: what a stored path names, and the account's home.
TEST(StoredPath, TheEnvironmentIsReadOnceIntoTheUsersFolders) {
    // Reads the live process environment, so this test expects PATH to be set where it runs.
    const UserFolders user = user_folders_from_environment();
    const std::optional<std::string> path = user.value("PATH");
    ASSERT_TRUE(path.has_value());
    // A reference to any variable expands, not only to the folder names, and the text comes back
    // unchanged.
    EXPECT_EQ(expand_path_text(user, "%PATH%"), *path);
    EXPECT_FALSE(user.account_home.empty());
}

}  // namespace
}  // namespace quendrel
