/*
 * Checks how default_data_dir picks the folder above Quendrel from a user's variables and account
 * home, with one table row per combination. In these rows an absolute XDG_CONFIG_HOME wins, and an
 * empty or relative one falls back to HOME/.config.
 */
#include "model/data_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/user_folders.h"

namespace quendrel {
namespace {

TEST(DataDir, TheUsersConfigFolderNeverARelativeOne) {
    struct Case {
        std::optional<std::string> xdg_config_home;
        std::optional<std::string> home;
        std::string account_home;  // the password database's
        std::string expected;
    };
    // An unset or empty HOME falls back to the account home from the password database, but a
    // relative HOME gives /.config/Quendrel, as does an empty account home.
    const Case cases[] = {
        {"/x/cfg", "/home/ann", "/home/acct", "/x/cfg/Quendrel"},
        {std::nullopt, "/home/ann", "/home/acct", "/home/ann/.config/Quendrel"},
        {"", "/home/ann", "/home/acct", "/home/ann/.config/Quendrel"},
        {"relative/cfg", "/home/ann", "/home/acct", "/home/ann/.config/Quendrel"},
        {std::nullopt, "relative", "/home/acct", "/.config/Quendrel"},
        {std::nullopt, std::nullopt, "/home/acct", "/home/acct/.config/Quendrel"},
        {std::nullopt, "", "/home/acct", "/home/acct/.config/Quendrel"},
        {std::nullopt, std::nullopt, "", "/.config/Quendrel"},
    };
    for (const Case& c : cases) {
        UserFolders user{{}, c.account_home};
        if (c.xdg_config_home) user.variables["XDG_CONFIG_HOME"] = *c.xdg_config_home;
        if (c.home) user.variables["HOME"] = *c.home;
        EXPECT_EQ(default_data_dir(user), std::filesystem::path(c.expected)) << c.expected;
    }
}

}  // namespace
}  // namespace quendrel
