/*
 * Checks FlatMap against std::map as a reference. A batch passed to change() must leave the same
 * entries, in key order, as applying each change one at a time to a std::map, over fixed cases and
 * 200 random rounds. A last test checks ordering, lookup and erasure directly.
 */
#include "model/flat_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace quendrel {
namespace {

using Map = FlatMap<std::uint32_t, std::uint64_t>;
using Change = Map::Change;

// What a std::map holds after the same changes made one at a time.
std::map<std::uint32_t, std::uint64_t> changed_one_by_one(std::map<std::uint32_t, std::uint64_t> map,
                                                          const std::vector<Change>& changes) {
    for (const auto& [key, value] : changes) {
        // A change with a value sets the key and one without removes it, so a later change to the
        // same key overrides an earlier one.
        if (value)
            map[key] = *value;
        else
            map.erase(key);
    }
    return map;
}

Map flat_copy(const std::map<std::uint32_t, std::uint64_t>& map) {
    Map flat;
    // Fills the map by indexing one entry at a time, so the batch change under test plays no part
    // in building the starting map.
    for (const auto& [key, value] : map) flat[key] = value;
    return flat;
}

void expect_same_entries(const Map& flat, const std::map<std::uint32_t, std::uint64_t>& expected) {
    // Comparing as vectors of pairs checks the order of iteration as well as which entries are
    // there.
    EXPECT_EQ(std::vector(flat.begin(), flat.end()),
              (std::vector<std::pair<std::uint32_t, std::uint64_t>>(expected.begin(), expected.end())));
}

TEST(FlatMap, ManyChangesAtOnceLeaveWhatTheyLeaveOneAtATime) {
    struct Case {
        const char* label;
        std::map<std::uint32_t, std::uint64_t> before;
        std::vector<Change> changes;
    };
    const Case cases[] = {
        {"into_an_empty_map_out_of_order", {}, {{9, 1}, {3, 2}, {7, 3}, {3, std::nullopt}, {1, 4}}},
        {"set_and_removed_among_others", {{2, 20}, {4, 40}, {6, 60}, {8, 80}}, {{8, std::nullopt}, {2, 21}, {5, 50}, {4, std::nullopt}}},
        {"the_later_change_of_a_key_counts", {{2, 20}}, {{2, std::nullopt}, {2, 22}, {3, 30}, {3, std::nullopt}, {4, 1}, {4, 2}}},
        {"removing_what_is_not_there", {{2, 20}}, {{1, std::nullopt}, {3, std::nullopt}}},
        {"every_entry_removed", {{1, 1}, {2, 2}, {3, 3}}, {{1, std::nullopt}, {2, std::nullopt}, {3, std::nullopt}}},
        {"no_changes", {{1, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Map flat = flat_copy(c.before);
        flat.change(c.changes);
        expect_same_entries(flat, changed_one_by_one(c.before, c.changes));
    }
}

TEST(FlatMap, RandomChangesLeaveWhatTheyLeaveOneAtATime) {
    // The fixed seed makes every run draw the same changes, so a failure can be repeated.
    std::mt19937 random(42);
    for (int round = 0; round < 200; ++round) {
        std::map<std::uint32_t, std::uint64_t> before;
        std::vector<Change> changes;
        // Drawing keys from 0 to 39, with 20 inserts and 30 changes, makes repeated keys and
        // changes to existing entries common.
        const auto key = [&] { return static_cast<std::uint32_t>(random() % 40); };
        for (int i = 0; i < 20; ++i) before[key()] = random();
        for (int i = 0; i < 30; ++i)
            changes.emplace_back(key(), random() % 3 == 0 ? std::nullopt : std::optional<std::uint64_t>(random()));
        Map flat = flat_copy(before);
        flat.change(changes);
        expect_same_entries(flat, changed_one_by_one(before, changes));
    }
}

TEST(FlatMap, EntriesAreKeptInTheOrderOfTheirKeysWhateverTheOrderTheyCameIn) {
    // The duplicate key 10 keeps its first value 1, as the expected entries show, and the 9 is
    // dropped.
    Map flat{{30, 3}, {10, 1}, {20, 2}, {10, 9}};
    flat[25] = 5;
    flat[5] = 7;
    flat.erase(20);
    flat.erase(99);
    expect_same_entries(flat, {{5, 7}, {10, 1}, {25, 5}, {30, 3}});
    EXPECT_EQ(flat.find(25)->second, 5u);
    EXPECT_EQ(flat.find(20), flat.end());
    // Removes 25→5 and 5→7, the entries whose value exceeds 4, which leaves 10 and 30.
    flat.erase_if([](const auto& entry) { return entry.second > 4; });
    expect_same_entries(flat, {{10, 1}, {30, 3}});
}

}  // namespace
}  // namespace quendrel
