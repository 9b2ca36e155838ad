// Switching in folders that other users can write and in trees that hold odd or hostile entries.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

#include "support/temp_folder.h"
#include "switching.h"
#include "tree_snapshot.h"

namespace quendrel {
namespace {

using namespace quendrel::testing;
namespace fs = std::filesystem;

constexpr uid_t nobody = 65534;

struct Attributes {
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::string link_text;
    bool operator==(const Attributes&) const = default;
};

Attributes attributes_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777),
            S_ISLNK(st.st_mode) ? fs::read_symlink(p).native() : std::string()};
}

void make_socket(const fs::path& p) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << p;
    ::close(fd);
}

class HostileTrees : public ::testing::Test {
protected:
    void SetUp() override {
        write_text(version, "version");
        write_text(version_folder / "a.txt", "a");
    }

    SwitchItem to_version(const fs::path& live, TargetKind kind = TargetKind::File) const {
        return SwitchItem{live, std::nullopt, kind == TargetKind::File ? version : version_folder, 1, kind, false};
    }

    TempFolder dir;
    fs::path app = dir / "app";
    fs::path version = dir / "sets" / "version.ini";
    fs::path version_folder = dir / "sets" / "folder";
};

TEST_F(HostileTrees, OddAndHostileLiveItemsAreRefusedWithNothingChanged) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::function<std::vector<SwitchItem>()> items;
        std::string message;
        bool needs_root = false;
    };
    const fs::path live = app / "settings.ini";
    const Case cases[] = {
        {"fifo", [&] { ::mkfifo(live.c_str(), 0600); }, [&] { return std::vector{to_version(live)}; },
         live.native() + ": This is a FIFO (named pipe); it is not switched."},
        {"socket", [&] { make_socket(live); }, [&] { return std::vector{to_version(live)}; },
         live.native() + ": This is a socket; it is not switched."},
        {"device", [] {}, [&] { return std::vector{to_version("/dev/null")}; },
         "/dev/null: This is a device file; it is not switched."},
        {"folder for a file", [&] { fs::create_directories(live); }, [&] { return std::vector{to_version(live)}; },
         live.native() + ": This is a folder, but the target is a file."},
        {"file for a folder", [&] { write_text(live, "x"); },
         [&] { return std::vector{to_version(live, TargetKind::Folder)}; },
         live.native() + ": This is a file, but the target is a folder."},
        {"managed folder is a link",
         [&] {
             write_text(live, "x");
             fs::create_directories(dir / "elsewhere");
             fs::create_symlink(dir / "elsewhere", app / ".quendrel");
         },
         [&] { return std::vector{to_version(live)}; },
         (app / ".quendrel").native() + ": The folder for backups is not a folder (or is a link); it is never followed."},
        {"same file under two spellings",
         [&] {
             write_text(live, "x");
             fs::create_symlink(app, dir / "alias");
         },
         [&] { return std::vector{to_version(live), to_version(dir / "alias" / "settings.ini")}; },
         live.native() + ": This is the same file as the target " + (dir / "alias" / "settings.ini").native() + "."},
        {"one inside the other",
         [&] { write_text(live, "x"); },
         [&] { return std::vector{to_version(app, TargetKind::Folder), to_version(live)}; },
         live.native() + ": This lies inside the target " + app.native() +
             "; targets must not lie inside each other."},
        {"the data folder's file",
         [&] { write_text(switch_data_folder() / "config.json", "{}"); },
         [&] { return std::vector{to_version(switch_data_folder() / "config.json")}; },
         (switch_data_folder() / "config.json").native() + ": Quendrel's data folder " +
             switch_data_folder().native() + " cannot be a target, lie inside one or hold one."},
        {"a folder holding the data folder", [] {},
         [&] { return std::vector{to_version(switch_data_folder().parent_path(), TargetKind::Folder)}; },
         switch_data_folder().parent_path().native() + ": Quendrel's data folder " + switch_data_folder().native() +
             " cannot be a target, lie inside one or hold one."},
        {"folder every user can write",
         [&] {
             write_text(live, "x");
             fs::permissions(app, fs::perms::all);
         },
         [&] { return std::vector{to_version(live)}; },
         app.native() + ": Switching here is refused: every user can write to it, and others could swap the files "
                        "in it."},
        {"sticky folder, another user's file",
         [&] {
             write_text(live, "x");
             ::chown(live.c_str(), nobody, nobody);
             ::chmod(app.c_str(), 01777);
         },
         [&] { return std::vector{to_version(live)}; },
         app.native() + ": Switching here is refused: every user can write to it, and others could swap the files "
                        "in it.",
         true},
        {"folder of another user",
         [&] {
             write_text(live, "x");
             ::chown(app.c_str(), nobody, nobody);
         },
         [&] { return std::vector{to_version(live)}; },
         app.native() + ": Switching here is refused: it belongs to another user, and others could swap the files "
                        "in it.",
         true},
        {"managed folder of another user",
         [&] {
             write_text(live, "x");
             fs::create_directories(app / ".quendrel");
             ::chown((app / ".quendrel").c_str(), nobody, nobody);
         },
         [&] { return std::vector{to_version(live)}; },
         (app / ".quendrel").native() + ": Switching here is refused: it belongs to another user, and others could "
                                        "swap the files in it.",
         true},
    };
    for (const Case& c : cases) {
        if (c.needs_root && ::geteuid() != 0) continue;
        fs::remove_all(app);
        fs::remove_all(dir / "alias");
        fs::create_directories(app);
        c.arrange();
        const auto before = snapshot(dir.path());
        const auto result = switch_items(c.items());
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message, c.message) << c.name;
        EXPECT_EQ(snapshot(dir.path()), before) << c.name;
    }
    fs::remove(switch_data_folder() / "config.json");
}

TEST_F(HostileTrees, AStickyFolderIsUsedWhenTheEntriesAreTheUsers) {
    write_text(app / "settings.ini", "original");
    ASSERT_EQ(::chmod(app.c_str(), 01777), 0);
    ASSERT_TRUE(switch_items({to_version(app / "settings.ini")}));
    EXPECT_EQ(read_text(app / "settings.ini"), "version");
}

// Whoever runs the switch, the original comes back as it was; a version put in place by root belongs
// to the owner of what it replaced.
TEST_F(HostileTrees, AnOriginalComesBackWithItsOwnerGroupModeAndLinkText) {
    const bool root = ::geteuid() == 0;
    write_text(dir / "kept" / "real.ini", "real");
    write_text(app / "plain.ini", "plain");
    write_text(app / "tool", "tool");
    fs::create_symlink("../kept/real.ini", app / "linked.ini");
    ASSERT_EQ(::chmod((app / "plain.ini").c_str(), 0640), 0);
    ASSERT_EQ(::chmod((app / "tool").c_str(), root ? 04750 : 0750), 0);
    if (root) {
        ASSERT_EQ(::chown((app / "plain.ini").c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chown((app / "tool").c_str(), nobody, nobody), 0);
        ASSERT_EQ(::lchown((app / "linked.ini").c_str(), nobody, nobody), 0);
    }
    std::vector<SwitchItem> to_set, back;
    Id id = 1;
    for (const char* name : {"plain.ini", "tool", "linked.ini"}) {
        to_set.push_back({app / name, std::nullopt, version, id, TargetKind::File, false});
        back.push_back({app / name, version, std::nullopt, id++, TargetKind::File, false});
    }
    std::map<std::string, Attributes> before;
    for (const auto& item : to_set) before[item.live.filename()] = attributes_of(item.live);

    auto switched = switch_items(to_set);
    ASSERT_TRUE(switched) << switched.error().message;
    if (root) {
        EXPECT_EQ(attributes_of(app / "plain.ini").owner, nobody);
        EXPECT_EQ(attributes_of(app / "plain.ini").group, nobody);
    }
    auto restored = switch_items(back);
    ASSERT_TRUE(restored) << restored.error().message;
    for (const auto& item : back) EXPECT_EQ(attributes_of(item.live), before[item.live.filename()]) << item.live;
    EXPECT_EQ(read_text(app / "linked.ini"), "real");
    EXPECT_EQ(read_text(app / "tool"), "tool");
}

TEST_F(HostileTrees, AVersionIsCopiedWithoutSpecialBits) {
    ASSERT_EQ(::chmod(version.c_str(), 06755), 0);
    write_text(app / "settings.ini", "original");
    ASSERT_TRUE(switch_items({to_version(app / "settings.ini")}));
    EXPECT_EQ(attributes_of(app / "settings.ini").mode, 0755u);
}

}  // namespace
}  // namespace quendrel
