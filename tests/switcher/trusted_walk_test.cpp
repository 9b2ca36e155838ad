// The walk that reaches a target's folder: links are followed only where no one but the user and root
// can have put them, and the folder it ends in is the one the path led to at that moment.

#include "switcher/trusted_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "platform/ownership.h"
#include "support/access_lists.h"
#include "support/local_users.h"
#include "support/real_files.h"
#include "support/root_cases.h"
#include "support/temp_folder.h"
#include "switching.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

// Uses stat, which follows links, so the identity is that of the folder the path finally leads to;
// a path through a link and its real path give the same device and inode.
Identity identity_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Builds the whole refusal text the walk is expected to give for a link in `folder`; cases compare
// messages exactly, so any change to the walk's wording must be matched here.
std::string link_refused(const fs::path& folder, const std::string& link, const std::string& why) {
    return folder.native() + ": The link " + link + " in this folder is not followed: " + why +
           ", and others could swap it.";
}

// Each test gets a fresh temporary folder holding a home-like tree, a folder every user can write
// and a sticky folder.
class TrustedWalk : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "var" / "home" / "user" / ".config");
        fs::create_directories(dir / "open" / "real" / "sub");
        fs::create_directories(dir / "sticky");
        // Modes are set explicitly because create_directories is subject to the umask; 0777 makes
        // "open" writable by everyone, and 01777 adds the sticky bit the sticky-folder cases
        // depend on.
        ASSERT_EQ(::chmod((dir / "open").c_str(), 0777), 0);
        ASSERT_EQ(::chmod((dir / "sticky").c_str(), 01777), 0);
    }

    // Where the walk ends, by device and inode; nothing when the folder is missing.
    Result<std::optional<Identity>, SwitchError> walk(const fs::path& folder) {
        // A new FolderTrust is made for every walk, so nothing one case trusted carries into the
        // next.
        FolderTrust trust(real_files(), acting_user_id(), UiLanguage::English);
        auto walked = walk_to_folder(real_files(), UiLanguage::English, folder, &trust);
        // Three outcomes: a failure carries the refusal, an empty inner value means the folder is
        // missing, and otherwise folder_info of the opened folder gives where the walk ended.
        if (!walked) return Result<std::optional<Identity>, SwitchError>::failure(walked.error());
        if (!walked.value()) return std::optional<Identity>{};
        return std::optional(identity(real_files().folder_info(**walked.value()).value()));
    }

    // A folder of the user's with a link to the homes, shared by its access list as `entries` say.
    void linked_in_shared(const std::string& entries) {
        fs::create_directories(dir / "shared");
        fs::create_symlink(dir / "var" / "home", dir / "shared" / "home");
        // The folder's mode bits stay the user's own, so only these access list entries can make
        // it writable by someone else.
        ASSERT_TRUE(set_access_entries(dir / "shared", entries)) << entries;
    }

    TempFolder dir;
};

TEST_F(TrustedWalk, FollowsLinksOnlyWhereNoOneElseCanHavePutThem) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        fs::path walked;
        fs::path reached;     // empty: refused
        std::string refusal;  // the message of a refusal
        bool needs_root = false;
    };
    // The link is followed before "..": "up" leads to var/home/user, and the step up then ends in
    // var/home, not in open/real as a purely textual reading of the path would give.
    const Case cases[] = {
        {"a home reached through a link in the user's own folder",
         [&] { fs::create_symlink("var/home", dir / "home"); }, dir / "home" / "user" / ".config",
         dir / "var" / "home" / "user" / ".config", "", false},
        {"a relative link leading up and down again, then a step up",
         [&] { fs::create_symlink("../../var/./home/user", dir / "open" / "real" / "up"); },
         dir / "open" / "real" / "up" / "..", dir / "var" / "home", "", false},
        {"a folder every user can write, passed without a link", [] {}, dir / "open" / "real" / "sub",
         dir / "open" / "real" / "sub", "", false},
        {"a link in a folder every user can write",
         [&] { fs::create_symlink(dir / "var" / "home", dir / "open" / "home"); }, dir / "open" / "home" / "user",
         {}, link_refused(dir / "open", "home", "every user can write to it"), false},
        {"the user's own link in a sticky folder",
         [&] { fs::create_symlink(dir / "var" / "home", dir / "sticky" / "home"); }, dir / "sticky" / "home" / "user",
         dir / "var" / "home" / "user", "", false},
        {"another user's link in a sticky folder",
         [&] {
             fs::create_symlink(dir / "var" / "home", dir / "sticky" / "home");
             // lchown changes the link itself rather than var/home, so the link belongs to nobody
             // while the sticky folder stays as it was; changing an owner needs root.
             ASSERT_EQ(::lchown((dir / "sticky" / "home").c_str(), nobody, nobody), 0);
         },
         dir / "sticky" / "home" / "user", {}, link_refused(dir / "sticky", "home", "every user can write to it"),
         true},
        {"a link in another user's folder",
         [&] {
             fs::create_directories(dir / "theirs");
             fs::create_symlink(dir / "var" / "home", dir / "theirs" / "home");
             ASSERT_EQ(::chown((dir / "theirs").c_str(), nobody, nobody), 0);
         },
         dir / "theirs" / "home", {}, link_refused(dir / "theirs", "home", "it belongs to another user"), true},
        // The mode bits of these say no one else writes: their access lists say otherwise.
        {"a link in a folder whose access list lets another user write",
         [&] { linked_in_shared("u:" + std::to_string(other_user) + ":rwx"); }, dir / "shared" / "home" / "user",
         {}, link_refused(dir / "shared", "home", "the user daemon can write to it"), false},
        {"a link in a folder whose access list lets a group with other members write",
         [&] { linked_in_shared("g:" + std::to_string(nogroup) + ":rwx"); }, dir / "shared" / "home" / "user",
         {}, link_refused(dir / "shared", "home", "the group nogroup can write to it"), false},
        {"a link in a folder whose access list lets another user only read",
         [&] { linked_in_shared("u:" + std::to_string(other_user) + ":rwx,m::r-x"); },
         dir / "shared" / "home" / "user", dir / "var" / "home" / "user", "", false},
    };
    for (const Case& c : cases) {
        // Cases that chown to nobody run only with effective uid 0; skip_unless_root_ran_all below
        // reports the skip.
        if (c.needs_root && ::geteuid() != 0) continue;
        // All cases share the fixture's folder, so what any earlier case arranged is removed
        // first; removing a path that does not exist is no error.
        fs::remove_all(dir / "home");
        fs::remove_all(dir / "theirs");
        fs::remove_all(dir / "shared");
        for (const char* link : {"open/home", "sticky/home", "open/real/up"}) fs::remove(dir / link);
        c.arrange();
        const auto walked = walk(c.walked);
        // An empty `reached` means a refusal is expected, and its message must equal the one built
        // by link_refused.
        if (c.reached.empty()) {
            ASSERT_FALSE(walked) << c.name;
            EXPECT_EQ(walked.error().message, c.refusal) << c.name;
            continue;
        }
        ASSERT_TRUE(walked) << c.name << ": " << walked.error().message;
        ASSERT_TRUE(walked.value()) << c.name;
        // The walk's end is compared with the real folder by device and inode.
        EXPECT_EQ(*walked.value(), identity_of(c.reached)) << c.name;
    }
    skip_unless_root_ran_all("another user's link or folder");
}

TEST_F(TrustedWalk, AMissingFolderIsNoErrorAndALinkLoopIs) {
    // A folder missing two levels down is a success with no folder.
    const auto missing = walk(dir / "var" / "none" / "deeper");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing.value());
    // A link naming itself: the walk fails, and its message must begin with the walked path
    // followed by ": ".
    fs::create_symlink("loop", dir / "loop");
    const auto looped = walk(dir / "loop" / "x");
    ASSERT_FALSE(looped);
    EXPECT_EQ(looped.error().message.rfind((dir / "loop" / "x").native() + ": ", 0), 0u) << looped.error().message;
}

// A user's home reached through a link from a folder only root can change (/home -> /var/home) still
// switches, and the files change where the link leads.
TEST_F(TrustedWalk, AHomeReachedThroughALinkStillSwitches) {
    // Relative link, so dir/home leads to dir/var/home as /home does to /var/home.
    fs::create_symlink("var/home", dir / "home");
    const fs::path real = dir / "var" / "home" / "user" / ".config";
    write_text(real / "app.ini", "original");
    write_text(dir / "sets" / "A.ini", "A");
    const fs::path live = dir / "home" / "user" / ".config" / "app.ini";
    // The live path goes through the link, yet the switch must place A and keep the original
    // beside the real file.
    const auto switched = switch_items({SwitchItem{live, std::nullopt, dir / "sets" / "A.ini", 1, TargetKind::File, false}});
    ASSERT_TRUE(switched) << switched.error().message;
    EXPECT_EQ(read_text(real / "app.ini"), "A");
    EXPECT_EQ(read_text(real / ".quendrel" / "app.ini.bakbv"), "original");
    // Switching back from A to nothing must restore the original in the real folder.
    const auto back = switch_items({SwitchItem{live, dir / "sets" / "A.ini", std::nullopt, 1, TargetKind::File, false}});
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(read_text(real / "app.ini"), "original");
    // symlink_status counts even a dangling link, so no helper of any kind may be left in the
    // managed folder after the switch back.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "home" / "user" / ".config" / ".quendrel" / "app.ini.new")));
}

}  // namespace
}  // namespace quendrel::testing
