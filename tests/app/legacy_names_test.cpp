#include "app/legacy_names.h"

#include <gtest/gtest.h>

#include "platform/core_context.h"
#include "platform/fake/fake_termination.h"
#include "support/temp_folder.h"

namespace quendrel {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;
namespace fs = std::filesystem;

// Each folder is looked at once, however many targets it holds; a current managed folder is never
// replaced by an old one.
TEST(LegacyNames, EachTargetsFolderGetsItsManagedFolderUnderTheCurrentName) {
    TempFolder dir;
    write_text(dir / "shared" / ".brisvane" / "a.ini.bakbv", "a's original");
    write_text(dir / "alone" / ".brisvane" / "c.ini.bakbv", "c's original");
    write_text(dir / "both" / ".brisvane" / "d.ini.bakbv", "old d");
    write_text(dir / "both" / ".quendrel" / "d.ini.bakbv", "current d");
    const auto target = [&](Id id, const fs::path& live) { return Target{id, live.native(), TargetKind::File}; };
    const std::vector<Program> programs = {
        {1, "One", {target(2, dir / "shared" / "a.ini"), target(3, dir / "shared" / "b.ini")}, {}},
        {4, "Two", {target(5, dir / "alone" / "c.ini"), target(6, dir / "both" / "d.ini"),
                    target(7, dir / "shared" / "e.ini")}, {}},
    };
    const auto files = make_system_file_ops();
    const CoreContext core{.clock = system_clock(),
                           .files = *files,
                           .termination = testing::unrequested_termination(),
                           .data_folder = dir / "data",
                           .folders = UserFolders{{{"XDG_CONFIG_HOME", (dir / "config").string()}}, ""}};
    migrate_legacy_names(core, programs);
    EXPECT_EQ(read_text(dir / "shared" / ".quendrel" / "a.ini.bakbv"), "a's original");
    EXPECT_FALSE(fs::exists(dir / "shared" / ".brisvane"));
    EXPECT_EQ(read_text(dir / "alone" / ".quendrel" / "c.ini.bakbv"), "c's original");
    EXPECT_FALSE(fs::exists(dir / "alone" / ".brisvane"));
    EXPECT_EQ(read_text(dir / "both" / ".quendrel" / "d.ini.bakbv"), "current d");
    EXPECT_EQ(read_text(dir / "both" / ".brisvane" / "d.ini.bakbv"), "old d");
}

}  // namespace
}  // namespace quendrel
