// What a journal recorded of an entry is found again by inode and birth time on the file system of
// the folder the entry lies in, whatever device number that file system has now; never in an entry
// that only took the inode number later, nor in another file system mounted at its place.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/loop_mount.h"
#include "support/real_files.h"
#include "support/temp_folder.h"
#include "switcher/entry_identity.h"

namespace quendrel::testing {
namespace {

namespace fs = std::filesystem;

EntryInfo info_of(const OpenFolder& in, const std::string& name) {
    auto info = real_files().entry_info(in, name);
    EXPECT_TRUE(info);
    return info ? info.value() : EntryInfo{};
}

TEST(EntryIdentity, IsFoundByInodeAndBirthOnTheFileSystemOfItsFolder) {
    const TempFolder dir;
    write_text(dir / "copy", "staged");
    auto folder = real_files().open_folder(dir.path());
    ASSERT_TRUE(folder);
    const EntryInfo now = info_of(*folder.value(), "copy");
    const EntryIdentity seen = identity_of(now);
    ASSERT_NE(seen.born_ns, 0) << "this test needs a file system that keeps birth times";

    struct Case {
        const char* name;
        std::function<EntryIdentity(EntryIdentity)> recorded;
        bool found;
    };
    const Case cases[] = {
        {"as_recorded", [](EntryIdentity id) { return id; }, true},
        {"under_another_device_number", [](EntryIdentity id) { id.device += 1; return id; }, true},
        {"by_a_build_that_kept_no_birth", [](EntryIdentity id) { id.born_ns = 0; id.device += 1; return id; }, true},
        {"another_inode", [](EntryIdentity id) { id.inode += 1; return id; }, false},
        {"born_earlier_with_that_inode", [](EntryIdentity id) { id.born_ns -= 1'000'000'000; return id; }, false},
        {"nothing_recorded", [](EntryIdentity) { return EntryIdentity{}; }, false},
    };
    for (const Case& c : cases) {
        auto found = is_recorded_entry(real_files(), c.recorded(seen), now, *folder.value());
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found.value(), c.found) << c.name;
    }
}

// The root of another file system mounted at the place has an inode and birth of its own, which may
// even be those recorded of the entry that was there: it lies on another file system than its folder.
TEST(EntryIdentity, IsNotFoundInAnotherFileSystemMountedAtItsPlace) {
    LoopMount disk;
    if (const auto why = disk.unavailable()) GTEST_SKIP() << *why;
    auto above = real_files().open_folder(disk.path().parent_path());
    ASSERT_TRUE(above);
    const EntryInfo mounted = info_of(*above.value(), disk.path().filename().native());
    EntryIdentity recorded = identity_of(mounted);
    recorded.device += 1;
    auto found = is_recorded_entry(real_files(), recorded, mounted, *above.value());
    ASSERT_TRUE(found);
    EXPECT_FALSE(found.value());
}

}  // namespace
}  // namespace quendrel::testing
