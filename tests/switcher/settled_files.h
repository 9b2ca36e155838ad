#pragma once
// Records that vouch for files changed a moment ago, without waiting for their change times to age.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fake/settable_clock.h"

namespace quendrel::testing {

inline std::int64_t change_time_ns(const struct stat& st) {
    return std::int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec;
}

inline std::int64_t newest_change_under(const std::vector<std::filesystem::path>& roots) {
    std::int64_t newest = 0;
    const auto take = [&newest](const std::filesystem::path& path) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) newest = std::max(newest, change_time_ns(st));
    };
    for (const std::filesystem::path& root : roots) {
        take(root);
        if (std::filesystem::is_directory(std::filesystem::symlink_status(root)))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) take(entry.path());
    }
    return newest;
}

// Waits for the file system's own clock to pass `ns`, by changing a file of its own beside `near` until
// it gets a later change time: a change made afterwards is then told from one made at `ns`. Where
// change times are kept finely this takes one step; elsewhere at most one tick of that clock.
inline void let_file_clock_pass(const std::filesystem::path& near, std::int64_t ns) {
    std::string name = (near.parent_path() / ".clock-probe-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    ASSERT_GE(fd, 0) << name;
    struct stat st {};
    for (mode_t mode = 0600; ::fstat(fd, &st) == 0 && change_time_ns(st) <= ns; mode ^= 0040) ::fchmod(fd, mode);
    ::close(fd);
    ::unlink(name.c_str());
}

// Lets a record taken from now on vouch for every file under `roots` as it is: puts the record time
// ahead of their newest change by more than the 10 ms within which the system may give a later change
// the same time, and lets the file system's clock pass that change, so that an edit made afterwards is
// still noticed.
inline void settle_for_records(SettableClock& clock, const std::vector<std::filesystem::path>& roots) {
    const std::int64_t newest = newest_change_under(roots);
    clock.put_ahead_to(newest + 20'000'000);
    let_file_clock_pass(roots.front(), newest);
}

}  // namespace quendrel::testing
