// A folder original comes back as a copy of its backup. One nested deeper than a copy can take, within
// the open files a process is usually allowed, is refused by the first switch that would move it
// aside, with nothing changed; one just within it goes back and forth, the edit check comparing it
// with its backup on the way, and the Default set gives it back.

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "switch_scenario.h"
#include "switcher/file_tree.h"

namespace quendrel::testing {
namespace {

constexpr Id a_set = 5;

// The usual limit of open files, for as long as it lives.
class UsualOpenFileLimit {
public:
    UsualOpenFileLimit() {
        ::getrlimit(RLIMIT_NOFILE, &before_);
        rlimit usual = before_;
        usual.rlim_cur = std::min<rlim_t>(1024, before_.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &usual);
    }
    ~UsualOpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &before_); }
    UsualOpenFileLimit(const UsualOpenFileLimit&) = delete;
    UsualOpenFileLimit& operator=(const UsualOpenFileLimit&) = delete;

private:
    rlimit before_{};
};

// `levels` folders, each in the one before, the innermost holding a file. Made one level at a time
// from the level above: the path of the innermost is longer than the library's functions take.
void make_nested(const fs::path& top, std::size_t levels) {
    fs::create_directories(top);
    int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t level = 1; level < levels; ++level) {
        ASSERT_EQ(::mkdirat(folder, "d", 0755), 0);
        const int inner = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = inner;
    }
    const int file = ::openat(folder, "deepest.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const std::string text = "original, " + std::to_string(levels) + " levels down";
    ASSERT_EQ(::write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(file);
    ::close(folder);
}

// What is in the folder: its entries at every level and the bytes of its one file, read one level at
// a time.
std::string nested_content(const fs::path& top) {
    std::string seen;
    int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (;;) {
        std::vector<std::string> names;
        DIR* listing = ::fdopendir(::dup(folder));
        while (const dirent* entry = ::readdir(listing)) {
            if (std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != "..") names.push_back(entry->d_name);
        }
        ::closedir(listing);
        std::ranges::sort(names);
        for (const std::string& name : names) seen += name + " ";
        seen += "|";
        const int inner = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (inner < 0) break;
        ::close(folder);
        folder = inner;
    }
    char bytes[256];
    const int file = ::openat(folder, "deepest.txt", O_RDONLY | O_CLOEXEC);
    const ssize_t read = file < 0 ? -1 : ::read(file, bytes, sizeof bytes);
    if (read > 0) seen.append(bytes, static_cast<std::size_t>(read));
    if (file >= 0) ::close(file);
    ::close(folder);
    return seen;
}

// Everything in `folder`, however deep: rm walks from folder to folder, as the library does not.
void remove_deep(const fs::path& folder) { (void)std::system(("rm -rf '" + folder.string() + "'").c_str()); }

struct Depth {
    const char* name;
    std::size_t levels;
    bool switched;
};

TEST(DeepTree, ATreeTooDeepToComeBackIsRefusedAndOneWithinGoesBackAndForth) {
    switch_context().text_language->choose(UiLanguage::English);
    const Depth depths[] = {{"the_deepest_taken", deepest_tree_levels, true},
                            {"one_level_deeper", deepest_tree_levels + 1, false},
                            {"deeper_than_the_open_files_allowed", 1100, false}};
    for (const Depth& depth : depths) {
        SCOPED_TRACE(depth.name);
        for (const auto& entry : fs::directory_iterator(switch_data_folder())) fs::remove_all(entry.path());
        TempFolder dir;
        const fs::path prof = dir / "app" / "prof";
        make_nested(prof, depth.levels);
        write_text(dir / "A" / "prof" / "a.txt", "A");
        std::vector<Program> programs{Program{program_id,
                                              "Game",
                                              {file_target(12, prof, TargetKind::Folder)},
                                              {config_set(default_set, "Default", {}),
                                               config_set(a_set, "A", {{12, dir / "A" / "prof"}})}}};
        keep_config_on_disk(programs);
        State state;
        const std::string original = nested_content(prof);
        ASSERT_NE(original.find(std::to_string(depth.levels) + " levels down"), std::string::npos);
        const UsualOpenFileLimit usual;

        const auto to_a = activate_in_session(programs, state, program_id, a_set, false);
        if (!depth.switched) {
            ASSERT_FALSE(to_a);
            EXPECT_EQ(to_a.error().message, prof.string() + ": This folder is nested more than " +
                                                std::to_string(deepest_tree_levels) +
                                                " levels deep; no copy of it could bring it back. It is not switched.");
            EXPECT_EQ(nested_content(prof), original);
            EXPECT_FALSE(fs::exists(dir / "app" / ".quendrel"));
            remove_deep(dir.path());
            continue;
        }
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(round == 0 ? to_a.ok() : activate_in_session(programs, state, program_id, a_set, false).ok());
            EXPECT_EQ(read_text(prof / "a.txt"), "A");
            const auto back = activate_in_session(programs, state, program_id, default_set, false);
            ASSERT_TRUE(back) << back.error().message;
            EXPECT_EQ(nested_content(prof), original);
        }
        remove_deep(dir.path());
    }
}

}  // namespace
}  // namespace quendrel::testing
