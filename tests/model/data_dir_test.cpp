#include "model/data_dir.h"

#include <gtest/gtest.h>

#include "paths/scoped_environment.h"
#include "platform/user_folders.h"

namespace quendrel {
namespace {

using testing::ScopedEnvironment;

TEST(DataDir, TheUsersConfigFolderNeverARelativeOne) {
    struct Case {
        std::optional<std::string> xdg_config_home;
        std::optional<std::string> home;
        std::string expected;  // empty: the password database's home folder + /.config/Quendrel
    };
    const Case cases[] = {
        {"/x/cfg", "/home/ann", "/x/cfg/Quendrel"},
        {std::nullopt, "/home/ann", "/home/ann/.config/Quendrel"},
        {"", "/home/ann", "/home/ann/.config/Quendrel"},
        {"relative/cfg", "/home/ann", "/home/ann/.config/Quendrel"},
        {std::nullopt, "relative", "/.config/Quendrel"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        ScopedEnvironment environment({{"XDG_CONFIG_HOME", c.xdg_config_home}, {"HOME", c.home}});
        const std::filesystem::path expected =
            c.expected.empty() ? std::filesystem::path(home_folder()) / ".config/Quendrel" : std::filesystem::path(c.expected);
        EXPECT_EQ(default_data_dir(), expected) << c.expected;
        EXPECT_TRUE(default_data_dir().is_absolute());
    }
}

}  // namespace
}  // namespace quendrel
