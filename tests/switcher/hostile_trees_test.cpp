// Switching in folders that other users can write and in trees that hold odd or hostile entries.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/clock.h"
#include "platform/fake/fake_termination.h"
#include "platform/fake/faulty_context.h"
#include "switcher/switch_error.h"
#include "switcher/switch_journal_file.h"
#include "support/access_lists.h"
#include "support/local_users.h"
#include "support/root_cases.h"
#include "support/temp_folder.h"
#include "switch_scenario.h"
#include "switching.h"
#include "telling_calls.h"
#include "tree_snapshot.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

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

    // A target of the program that the switch leaves as it is.
    static SwitchItem staying(const fs::path& live, TargetKind kind = TargetKind::File) {
        return SwitchItem{live, std::nullopt, std::nullopt, 2, kind, false};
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
        {"a switched file inside a target that stays",
         [&] { write_text(live, "x"); },
         [&] { return std::vector{to_version(live), staying(app, TargetKind::Folder)}; },
         live.native() + ": This lies inside the target " + app.native() +
             "; targets must not lie inside each other."},
        {"a switched folder holding a target that stays",
         [&] { write_text(live, "x"); },
         [&] { return std::vector{to_version(app, TargetKind::Folder), staying(live)}; },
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
        // The folders a switch makes for a target that is missing are made in the nearest that exists.
        {"another user's folder above a missing target's folder",
         [&] { ::chown(app.c_str(), nobody, nobody); },
         [&] { return std::vector{to_version(app / "made" / "settings.ini")}; },
         app.native() + ": Switching here is refused: it belongs to another user, and others could swap the files "
                        "in it.",
         true},
        {"a folder every user can write above a missing target's folder",
         [&] { fs::permissions(app, fs::perms::all); },
         [&] { return std::vector{to_version(app / "made" / "deeper" / "settings.ini")}; },
         app.native() + ": Switching here is refused: every user can write to it, and others could swap the files "
                        "in it."},
        {"another user's sticky folder above a missing target's folder",
         [&] {
             ::chown(app.c_str(), nobody, nobody);
             ::chmod(app.c_str(), 01777);
         },
         [&] { return std::vector{to_version(app / "made" / "settings.ini")}; },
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
        // Mode bits that say no one else writes, and an access list that lets another user.
        {"folder whose access list lets another user write",
         [&] {
             write_text(live, "x");
             ASSERT_TRUE(set_access_entries(app, "u:" + std::to_string(other_user) + ":rwx"));
         },
         [&] { return std::vector{to_version(live)}; },
         app.native() + ": Switching here is refused: the user daemon can write to it, and others could swap the "
                        "files in it."},
        {"managed folder whose access list lets a group with other members write",
         [&] {
             write_text(live, "x");
             fs::create_directories(app / ".quendrel");
             ASSERT_TRUE(set_access_entries(app / ".quendrel", "g:" + std::to_string(nogroup) + ":rwx"));
         },
         [&] { return std::vector{to_version(live)}; },
         (app / ".quendrel").native() + ": Switching here is refused: the group nogroup can write to it, and "
                                        "others could swap the files in it."},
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
    skip_unless_root_ran_all("another user's files and folders");
}

// Another user (nobody) who tries to take the name at once, as a loop of open(O_CREAT|O_EXCL) or
// mkdir in a sticky folder does. Answers whether the name was free and is now theirs; anything but
// "it exists" keeping them out fails the test.
bool other_user_takes(const fs::path& name, TargetKind kind) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nogroup, nogroup, nogroup) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0)
            ::_exit(2);
        const auto refused = [] { ::_exit(errno == EEXIST ? 1 : 2); };
        if (kind == TargetKind::Folder) {
            if (::mkdir(name.c_str(), 0755) != 0) refused();
            ::_exit(0);
        }
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
        if (fd < 0) refused();
        const bool written = ::write(fd, "theirs", 6) == 6;
        ::close(fd);
        ::_exit(written ? 0 : 2);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << name;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file and a folder in a sticky folder that every user can write, each with its original live:
// before every single call of the switch, another user tries to take their names. At no instant is
// either name free: the version takes the original's place in one step.
TEST_F(HostileTrees, AnotherUserNeverFindsATargetsNameFreeWhileTheVersionIsPlaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user is played as root";
    const fs::path file = app / "settings.ini", folder = app / "prof";
    const auto arrange = [&] {
        fs::remove_all(app);
        write_text(file, "original");
        write_text(folder / "p.txt", "original p");
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod(app.c_str(), 01777), 0);
    };
    std::vector<SwitchItem> items{to_version(file), to_version(folder, TargetKind::Folder)};
    items[1].target_id = 2;
    std::vector<std::size_t> calls;
    {
        arrange();
        FaultyContext ops(switch_context());
        const auto done = switch_items(items, ops.core());
        ASSERT_TRUE(done) << done.error().message;
        calls = telling_calls(ops->calls());
    }
    for (std::size_t call : calls) {
        arrange();
        FaultyContext ops(switch_context());
        bool taken = false;
        ops->before_call(call, [&] {
            taken = other_user_takes(file, TargetKind::File) || other_user_takes(folder, TargetKind::Folder);
        });
        const auto done = switch_items(items, ops.core());
        ASSERT_FALSE(taken) << "call " << call << " of " << ops->calls().at(call - 1).path;
        ASSERT_TRUE(done) << "call " << call << ": " << done.error().message;
        EXPECT_EQ(read_text(file), "version") << "call " << call;
        EXPECT_EQ(read_text(folder / "a.txt"), "a") << "call " << call;
    }
}

// Where a target was missing, its name is free until the version is put there: another user who takes
// it first keeps their file, and the switch is undone with a message naming the target in the way.
TEST_F(HostileTrees, ATargetsNameTakenBeforeTheVersionIsPlacedIsNamedAndKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user is played as root";
    const fs::path live = app / "settings.ini";
    fs::create_directories(app);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(app.c_str(), 01777), 0);
    const auto before = snapshot(dir.path());
    FaultyContext ops(switch_context());
    ops->before_matching(FileOp::Rename, app / ".quendrel" / "settings.ini.new",
                         [&] { EXPECT_TRUE(other_user_takes(live, TargetKind::File)); });
    const auto result = switch_items({to_version(live)}, ops.core());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, switch_error_for(UiLanguage::English, live, IoError{EEXIST}).message);
    EXPECT_EQ(read_text(live), "theirs");
    EXPECT_EQ(attributes_of(live).owner, nobody);
    auto tree = snapshot(dir.path());
    EXPECT_EQ(tree.erase("app/settings.ini"), 1u);
    EXPECT_EQ(tree, before);
    const auto journal = find_journal(switch_context());
    ASSERT_TRUE(journal);
    EXPECT_FALSE(journal.value());
}

// A file system that cannot swap two entries (as NFS cannot): where no one but the user and root can
// write the folder, the version goes in by two renames, the journal saying so before the first; where
// others can, the name would be free for them between the two, and the switch is refused, nothing
// changed.
TEST_F(HostileTrees, WithoutSwapsAVersionGoesInByTwoRenamesOnlyWhereNoOneElseCanWrite) {
    const fs::path file = app / "settings.ini", folder = app / "prof";
    std::vector<SwitchItem> items{to_version(file), to_version(folder, TargetKind::Folder)};
    items[1].target_id = 2;
    for (const bool sticky : {false, true}) {
        fs::remove_all(app);
        write_text(file, "original");
        write_text(folder / "p.txt", "original p");
        ASSERT_EQ(::chmod(app.c_str(), sticky ? 01777 : 0755), 0);
        const auto before = snapshot(dir.path());
        FaultyContext ops(switch_context());
        for (const char* staged : {"settings.ini.new", "prof.new"})
            ops->fail_matching(FileOp::Exchange, app / ".quendrel" / staged, EINVAL);
        std::string journal_when_moved_aside;
        ops->before_matching(FileOp::Rename, file,
                             [&] { journal_when_moved_aside = read_text(switch_data_folder() / journal_file_name); });
        const auto result = switch_items(items, ops.core());
        if (sticky) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message,
                      app.native() + ": This file system cannot swap two entries in one step, and every user can "
                                     "write to it: another user could take the name " + file.native() +
                          " while it is free. It is not switched here.");
            EXPECT_EQ(snapshot(dir.path()), before);
            continue;
        }
        ASSERT_TRUE(result) << result.error().message;
        EXPECT_EQ(read_text(file), "version");
        EXPECT_EQ(read_text(folder / "a.txt"), "a");
        EXPECT_EQ(read_text(app / ".quendrel" / "settings.ini.bakbv"), "original");
        EXPECT_EQ(read_text(app / ".quendrel" / "prof.bakbv" / "p.txt"), "original p");
        EXPECT_NE(journal_when_moved_aside.find("[\"rename\",\"" + file.native() + "\",\""), std::string::npos)
            << journal_when_moved_aside;
        EXPECT_EQ(journal_when_moved_aside.find("exchange"), std::string::npos) << journal_when_moved_aside;
    }
}

TEST_F(HostileTrees, AStickyFolderIsUsedWhenTheEntriesAreTheUsers) {
    write_text(app / "settings.ini", "original");
    ASSERT_EQ(::chmod(app.c_str(), 01777), 0);
    ASSERT_TRUE(switch_items({to_version(app / "settings.ini")}));
    EXPECT_EQ(read_text(app / "settings.ini"), "version");
    // A missing target's folders are made there too.
    const fs::path made = app / "made" / "deeper" / "settings.ini";
    ASSERT_TRUE(switch_items({to_version(made)}));
    EXPECT_EQ(read_text(made), "version");
    ASSERT_TRUE(switch_items({SwitchItem{made, version, std::nullopt, 1, TargetKind::File, false}}));
    EXPECT_FALSE(fs::exists(made));
}

// Another user who makes the managed folder in a sticky folder between the checks and the switch's own
// making of it: the switch says whose it is, takes nothing back that it never did, and leaves the
// folder to its owner, root as it runs or not.
TEST_F(HostileTrees, AManagedFolderAnotherUserMakesFirstIsNamedAndLeftAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user is played as root";
    const fs::path live = app / "settings.ini";
    const fs::path managed = app / ".quendrel";
    write_text(live, "original");
    ASSERT_EQ(::chmod(app.c_str(), 01777), 0);
    FaultyContext ops(switch_context());
    ops->before_matching(FileOp::MakeFolder, managed, [&] {
        fs::create_directories(managed);
        ASSERT_EQ(::chown(managed.c_str(), nobody, nogroup), 0);
    });
    const auto result = switch_items({to_version(live)}, ops.core());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, managed.native() + ": Switching here is refused: it belongs to another user, "
                                                         "and others could swap the files in it.");
    EXPECT_TRUE(fs::is_empty(managed));
    EXPECT_EQ(attributes_of(managed).owner, nobody);
    EXPECT_EQ(read_text(live), "original");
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
    for (const auto& item : to_set) before[fs::path(item.live.text()).filename()] = attributes_of(item.live.text());

    auto switched = switch_items(to_set);
    ASSERT_TRUE(switched) << switched.error().message;
    if (root) {
        EXPECT_EQ(attributes_of(app / "plain.ini").owner, nobody);
        EXPECT_EQ(attributes_of(app / "plain.ini").group, nobody);
    }
    auto restored = switch_items(back);
    ASSERT_TRUE(restored) << restored.error().message;
    for (const auto& item : back) {
        const fs::path live = item.live.text();
        EXPECT_EQ(attributes_of(live), before[live.filename()]) << live;
    }
    EXPECT_EQ(read_text(app / "linked.ini"), "real");
    EXPECT_EQ(read_text(app / "tool"), "tool");
    skip_unless_root_ran_all("files of another user, one with its set-user-ID bit");
}

// Each version a run as root puts in place belongs to the owner of the file it replaced, whoever owns
// the targets before and after it; where nothing was live, to whoever switches.
TEST_F(HostileTrees, EachVersionPutInPlaceByRootBelongsToTheOwnerOfWhatItReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives files away";
    const uid_t other = 1;
    const std::vector<std::pair<std::string, std::optional<uid_t>>> owners = {
        {"a.ini", nobody}, {"b.ini", nobody}, {"c.ini", other}, {"d.ini", std::nullopt}, {"e.ini", nobody}};
    std::vector<SwitchItem> items;
    Id id = 1;
    for (const auto& [name, owner] : owners) {
        if (owner) {
            write_text(app / name, "original");
            ASSERT_EQ(::chown((app / name).c_str(), *owner, *owner), 0);
        }
        items.push_back({app / name, std::nullopt, version, id++, TargetKind::File, false});
    }
    auto switched = switch_items(items);
    ASSERT_TRUE(switched) << switched.error().message;
    for (const auto& [name, owner] : owners) {
        EXPECT_EQ(read_text(app / name), "version") << name;
        EXPECT_EQ(attributes_of(app / name).owner, owner.value_or(::geteuid())) << name;
        EXPECT_EQ(attributes_of(app / name).group, owner.value_or(::getegid())) << name;
    }
}

// A run as root for a user, in a folder of that user's: each copy gets its owner and mode as it is made,
// never by name afterwards. Whatever the user puts at a copy's name at any step, here a link to a file
// of the user's, keeps its owner and mode: root's owner and a setuid bit never reach it.
TEST_F(HostileTrees, ARunAsRootForAUserGivesNothingToWhatTheUserPutsAtACopysName) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root gives files away";
    const auto elevated_files = make_system_file_ops(CreatedEntryOwner::FolderOwner);
    const CoreContext elevated{.clock = system_clock(),
                               .files = *elevated_files,
                               .termination = testing::unrequested_termination(),
                               .data_folder = switch_data_folder(),
                               .identity = {.user = nobody, .may_give_files_away = true}};
    const fs::path live = app / "tool";
    const fs::path planted = dir / "planted";
    const auto arrange = [&] {
        fs::remove_all(app);
        fs::create_directories(app);
        ASSERT_EQ(::chown(app.c_str(), nobody, nogroup), 0);
        write_text(live, "root's tool");
        ASSERT_EQ(::chmod(live.c_str(), 04755), 0);
        write_text(planted, "the user's");
        ASSERT_EQ(::chown(planted.c_str(), nobody, nogroup), 0);
        ASSERT_EQ(::chmod(planted.c_str(), 0755), 0);
    };
    const auto swap_copies = [&] {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(app / ".quendrel", ignored)) {
            if (!entry.path().native().ends_with(".new") || !fs::is_regular_file(fs::symlink_status(entry.path())))
                continue;
            fs::create_hard_link(planted, app / ".quendrel" / "planted");
            fs::rename(app / ".quendrel" / "planted", entry.path());
        }
    };
    const SwitchItem to_set = to_version(live);
    const SwitchItem back{live, version, std::nullopt, 1, TargetKind::File, false};
    // The version going in (given root, the owner of what it replaces), then the original coming back
    // (root's, setuid).
    for (const bool original : {false, true}) {
        const auto before = [&] {
            arrange();
            if (original) {
                ASSERT_TRUE(switch_items({to_set}, elevated));
            }
        };
        std::size_t calls = 0;
        {
            before();
            FaultyContext counted(elevated);
            ASSERT_TRUE(switch_items({original ? back : to_set}, counted.core()));
            calls = counted->call_count();
        }
        for (std::size_t n = 1; n <= calls; ++n) {
            before();
            FaultyContext ops(elevated);
            ops->before_call(n, swap_copies);
            (void)switch_items({original ? back : to_set}, ops.core());
            EXPECT_EQ(attributes_of(planted).owner, nobody) << original << " " << n;
            EXPECT_EQ(attributes_of(planted).mode, 0755u) << original << " " << n;
            // What the user put at a name the switch removes is left, and the journal with it, for the
            // next start to name; these switches are of no program that a start could settle.
            for (const auto& name : {journal_file_name, placed_journal_file_name})
                fs::remove(switch_data_folder() / name);
        }
    }
}

TEST_F(HostileTrees, AVersionIsCopiedWithoutSpecialBits) {
    ASSERT_EQ(::chmod(version.c_str(), 06755), 0);
    write_text(app / "settings.ini", "original");
    ASSERT_TRUE(switch_items({to_version(app / "settings.ini")}));
    EXPECT_EQ(attributes_of(app / "settings.ini").mode, 0755u);
}

// "a" and "a.bakbv" in one folder: the previous backup of "a" and the moved-aside version of
// "a.bakbv" would both be ".quendrel/a.bakbv.old", and undoing such a switch loses the first.
TEST_F(HostileTrees, TargetsWhoseHelperFilesShareNamesAreRefused) {
    const fs::path a = app / "a", a_backup_named = app / "a.bakbv";
    write_text(a, "original a");
    write_text(a_backup_named, "original b");
    write_text(dir / "sets" / "b1", "b1");
    write_text(dir / "sets" / "b2", "b2");
    const auto item = [](const fs::path& live, std::optional<fs::path> from, std::optional<fs::path> to, Id id) {
        return SwitchItem{live, std::move(from), std::move(to), id, TargetKind::File, false};
    };
    // Only "a.bakbv" takes part: nothing of "a" can collide.
    ASSERT_TRUE(switch_items({item(a_backup_named, std::nullopt, dir / "sets" / "b1", 2)}));
    // "a" has its backup from an earlier switch and its original live again.
    write_text(app / ".quendrel" / "a.bakbv", "original a");
    const auto before = snapshot(dir.path());
    FaultyContext ops(switch_context());
    ops->fail_matching(FileOp::Rename, app / ".quendrel" / "a.bakbv.new", EIO);
    const auto result = switch_items({item(a, std::nullopt, version, 1),
                                      item(a_backup_named, dir / "sets" / "b1", dir / "sets" / "b2", 2)},
                                     ops.core());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message,
              a_backup_named.native() + ": This target's helper files in .quendrel would have the same names as those "
                                        "of the target " + a.native() + "; the two cannot be switched together.");
    EXPECT_EQ(snapshot(dir.path()), before);
}

// Which pairs of names in one folder share helper names, in either order; those that do not are switched.
TEST_F(HostileTrees, HelperNamesAreComparedWhicheverTargetComesFirst) {
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"a", "a.bakbv"}, {"b.absent", "b"}, {"c", "c.old"}, {"d.new", "d"}};
    Id id = 1;
    for (const auto& [first, second] : pairs) {
        const fs::path one = app / first, two = app / second;
        write_text(one, "one");
        write_text(two, "two");
        const auto before = snapshot(dir.path());
        const auto result = switch_items({SwitchItem{one, std::nullopt, version, id, TargetKind::File, false},
                                          SwitchItem{two, std::nullopt, version, id + 1, TargetKind::File, false}});
        id += 2;
        const bool shares = first.size() != second.size() && (first.ends_with(".bakbv") || second.ends_with(".bakbv") ||
                                                              first.ends_with(".absent") || second.ends_with(".absent"));
        EXPECT_EQ(result.ok(), !shares) << first << " " << second;
        if (shares && !result.ok()) {
            const fs::path& longer = first.size() > second.size() ? one : two;
            const fs::path& shorter = first.size() > second.size() ? two : one;
            EXPECT_EQ(result.error().message, longer.native() + ": This target's helper files in .quendrel would have "
                                              "the same names as those of the target " + shorter.native() +
                                              "; the two cannot be switched together.")
                << first << " " << second;
            EXPECT_EQ(snapshot(dir.path()), before) << first;
        }
    }
}

// Switching one program never moves or overwrites a file that another program has as its target,
// however the two spell it.
TEST_F(HostileTrees, AnotherProgramsTargetIsNeverSwitched) {
    struct Case {
        std::string name;
        SwitchItem item;
        fs::path other_target;
        std::string message;  // empty: the switch goes ahead
    };
    const fs::path live = app / "settings.ini";
    write_text(live, "original");
    write_text(app / "other.ini", "other");
    fs::create_symlink(app, dir / "alias");
    const Case cases[] = {
        {"same file, other spelling", to_version(live), dir / "alias" / "settings.ini",
         live.native() + ": This is the same file as the target " + (dir / "alias" / "settings.ini").native() +
             " of the program \u201cEditor\u201d; a switch here would change that program's file."},
        {"the other target inside this one", to_version(app, TargetKind::Folder), live,
         app.native() + ": This target and the target " + live.native() +
             " of the program \u201cEditor\u201d lie inside each other; a switch here would change that "
             "program's files."},
        {"this target inside the other one", to_version(live), app,
         live.native() + ": This target and the target " + app.native() +
             " of the program \u201cEditor\u201d lie inside each other; a switch here would change that "
             "program's files."},
        {"another file beside it", to_version(live), app / "other.ini", ""},
    };
    for (const Case& c : cases) {
        const std::vector<Program> programs = {
            {1, "Game", {{1, c.item.live.text(), c.item.kind}}, {}},
            {2, "Editor", {{2, c.other_target.native(), TargetKind::File}}, {}},
        };
        const auto before = snapshot(dir.path());
        State state;
        const auto result = switch_items({c.item}, state, StateChange{1, std::nullopt, "Game", "Set"}, programs);
        if (c.message.empty()) {
            EXPECT_TRUE(result) << c.name << ": " << result.error().message;
            EXPECT_EQ(read_text(live), "version") << c.name;
            EXPECT_EQ(read_text(app / "other.ini"), "other") << c.name;
            continue;
        }
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message, c.message) << c.name;
        EXPECT_EQ(snapshot(dir.path()), before) << c.name;
    }
}

// With several targets on each side, the refusal names the first of the switched targets (in their
// order) that meets another target, and the first target (in its program's order) that it meets:
// the same entry under any spelling, a hard link to it, or a folder holding it.
TEST_F(HostileTrees, TheFirstTargetThatMeetsAnotherIsTheOneNamed) {
    const fs::path a = app / "a.ini", b = app / "b.ini";
    write_text(a, "a");
    write_text(b, "b");
    fs::create_directories(app / "sub");
    fs::create_hard_link(b, app / "hard-b.ini");
    fs::create_symlink(app, dir / "alias");
    const fs::path alias_b = dir / "alias" / "b.ini", dotted_a = app / "." / "sub" / ".." / "a.ini";
    const auto same_as_other = [](const fs::path& live, const fs::path& other) {
        return live.native() + ": This is the same file as the target " + other.native() +
               " of the program \u201cEditor\u201d; a switch here would change that program's file.";
    };
    const auto nested_with_other = [](const fs::path& live, const fs::path& other) {
        return live.native() + ": This target and the target " + other.native() +
               " of the program \u201cEditor\u201d lie inside each other; a switch here would change that "
               "program's files.";
    };
    const auto same_as_staying = [](const fs::path& live, const fs::path& other) {
        return live.native() + ": This is the same file as the target " + other.native() + ".";
    };
    struct Case {
        std::string name;
        std::vector<fs::path> others;   // the other program's targets, in order
        std::vector<fs::path> staying;  // this program's targets that stay, in order
        std::string message;
    };
    const Case cases[] = {
        {"the first switched target, not the first other target", {alias_b, app}, {}, nested_with_other(a, app)},
        {"the first other target it meets, not the same file first", {app, dotted_a}, {},
         nested_with_other(a, app)},
        {"a spelling with dots is the same file", {dotted_a}, {}, same_as_other(a, dotted_a)},
        {"a hard link is the same file", {app / "hard-b.ini"}, {}, same_as_other(b, app / "hard-b.ini")},
        {"a staying target met by the first switched target", {}, {alias_b, dotted_a},
         same_as_staying(a, dotted_a)},
        {"a staying hard link", {}, {app / "hard-b.ini"}, same_as_staying(b, app / "hard-b.ini")},
        {"the first switched target, whichever kind of target it meets", {alias_b}, {dotted_a},
         same_as_staying(a, dotted_a)},
    };
    for (const Case& c : cases) {
        std::vector<SwitchItem> items{to_version(a), to_version(b)};
        items[1].target_id = 2;
        Program game{1, "Game", {{1, a.native(), TargetKind::File}, {2, b.native(), TargetKind::File}}, {}};
        Program editor{2, "Editor", {}, {}};
        Id id = 10;
        for (const fs::path& target : c.staying) {
            items.push_back(staying(target));
            items.back().target_id = id;
            game.targets.push_back({id++, target.native(), TargetKind::File});
        }
        for (const fs::path& target : c.others) editor.targets.push_back({id++, target.native(), TargetKind::File});
        const auto before = snapshot(dir.path());
        State state;
        const auto result = switch_items(items, state, StateChange{1, std::nullopt, "Game", "Set"}, {game, editor});
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message, c.message) << c.name;
        EXPECT_EQ(snapshot(dir.path()), before) << c.name;
    }
}

// The user's read-only folders are switched with write permission taken for the moment: afterwards
// each has its mode again, wherever the switch moved it.
TEST_F(HostileTrees, ReadOnlyFoldersOfTheUserAreSwitchedAndKeepTheirModes) {
    Scenario scenario(dir / "s", y_set, true);
    const fs::path app = dir / "s" / "app";
    const auto mode = [](const fs::path& p) { return attributes_of(p).mode; };
    ASSERT_EQ(mode(app), 0555u);
    ASSERT_EQ(mode(app / "prof"), 0555u);
    const auto to_x = scenario.switch_to_x();
    ASSERT_TRUE(to_x) << to_x.error().message;
    EXPECT_EQ(read_text(app / "prof" / "sub" / "p.txt"), "X prof");
    EXPECT_EQ(mode(app), 0555u);
    EXPECT_EQ(mode(app / "prof"), 0555u);
    EXPECT_EQ(mode(app / ".quendrel" / "prof.bakbv"), 0555u);
    const auto back = activate_in_session(scenario.programs, scenario.state, program_id, default_set, false);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(read_text(app / "prof" / "x" / "y.txt"), "original y");
    EXPECT_EQ(mode(app), 0555u);
    EXPECT_EQ(mode(app / "prof"), 0555u);
    EXPECT_TRUE(back.value().notes.empty()) << back.value().notes.front();
}

// Whatever another process puts at the name of a helper the switch is about to create is never
// opened: a FIFO at the marker's name would block the switch for good. The switch fails, undone, and
// leaves what it did not make.
TEST_F(HostileTrees, AFifoPutWhereTheMarkerGoesNeitherBlocksNorIsTaken) {
    const fs::path live = app / "settings.ini";
    const fs::path marker = app / ".quendrel" / "settings.ini.absent";
    fs::create_directories(app);
    std::size_t marker_call = 0;
    {
        FaultyContext ops(switch_context());
        ASSERT_TRUE(switch_items({to_version(live)}, ops.core()));
        const auto calls = ops->calls();
        for (std::size_t i = 0; i < calls.size() && marker_call == 0; ++i) {
            if (calls[i].op == FileOp::MakeEmptyFile && calls[i].path == marker) marker_call = i + 1;
        }
    }
    ASSERT_GT(marker_call, 0u);
    fs::remove_all(app);
    fs::create_directories(app);
    FaultyContext ops(switch_context());
    ops->before_call(marker_call, [&] { ASSERT_EQ(::mkfifo(marker.c_str(), 0600), 0); });
    const auto result = switch_items({to_version(live)}, ops.core());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, switch_error_for(UiLanguage::English, marker, IoError{EEXIST}).message);
    EXPECT_FALSE(fs::exists(fs::symlink_status(live)));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(marker)));
}

// Write permission is only ever lent by adding the owner's write bit, so giving it back only ever takes
// that bit away again, through the folder found where the switch works, and only from a folder whose
// mode is what lending made of the mode the journal names: whatever mode a journal names, no other bit
// of the folder changes.
TEST_F(HostileTrees, GivingWriteBackOnlyEverTakesTheOwnersWriteBitAway) {
    write_text(app / "settings.ini", "original");
    keep_config_on_disk({{1, "Game", {{2, (app / "settings.ini").native(), TargetKind::File}}, {{3, "Default", std::nullopt, {}}}}});
    for (const auto& [named, after] : {std::pair{0505u, 0755u}, std::pair{0555u, 0555u}}) {
        ASSERT_EQ(::chmod(app.c_str(), 0755), 0);
        struct stat st {};
        ASSERT_EQ(::stat(app.c_str(), &st), 0);
        SwitchJournal journal;
        journal.change = StateChange{1, std::nullopt, "Game", "Default"};
        journal.items.push_back(ItemPlan{2, app / "settings.ini", TargetKind::File, false, {}, {}, {}});
        journal.lent.folders = {
            LentWrite{app, named, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}};
        ASSERT_TRUE(write_journal(switch_context(), journal));
        const auto opened = SwitchSession::open(switch_context());
        ASSERT_TRUE(opened) << opened.error();
        EXPECT_EQ(fs::status(app).permissions(), static_cast<fs::perms>(after)) << named;
        EXPECT_EQ(read_text(app / "settings.ini"), "original");
    }
    keep_config_on_disk({});
}

}  // namespace
}  // namespace quendrel::testing
