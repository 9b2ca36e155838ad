#include "switcher/switch_plan_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace quendrel {
namespace {

// Names that share beginnings, differ only in a last byte or in bytes above 0x7f, as a managed
// folder's helpers do: every one is found, and nothing between or around them.
TEST(FolderNames, FindsExactlyTheNamesListed) {
    const std::vector<std::string> listed = {"a.ini.bak",   "a.ini.bak-2", "a.ini",     "a.ini.absent", "b",
                                             "\xc3\xa4.ini", "\xff",        "a.ini.bak-10", "A.ini.bak",   "a"};
    const std::vector<std::string> probes = {"",        "a.in",   "a.ini.ba",  "a.ini.bak-1", "a.ini.bak-3", "B",
                                             "\xc3\xa4", "\xfe",   "\xff\xff",  "zz",         "a.ini.bakx"};
    for (std::size_t count = 0; count <= listed.size(); ++count) {
        const std::vector<std::string> names(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(count));
        FolderListing listing;
        for (const std::string& name : names) listing.add(name);
        const auto folder = FolderNames::of(std::move(listing));
        for (const auto* list : {&listed, &probes}) {
            for (const std::string& probe : *list) {
                EXPECT_EQ(folder.contains(probe), std::ranges::find(names, probe) != names.end())
                    << count << " names, looking for " << probe;
            }
        }
    }
}

}  // namespace
}  // namespace quendrel
