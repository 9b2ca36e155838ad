/*
 * Checks that activate_item_id writes "activate:<program id>:<set id>" and that
 * parse_activate_item_id reads back exactly such ids and nothing else, across the whole unsigned
 * 32-bit range.
 */
#include "tray/menu_ids.h"

#include <gtest/gtest.h>

namespace quendrel {
namespace {

TEST(ActivateItemId, RoundTripsThroughTheParser) {
    const SetRef ref{3, 5};
    EXPECT_EQ(activate_item_id(ref), "activate:3:5");
    EXPECT_EQ(parse_activate_item_id(activate_item_id(ref)), ref);
    // Both parts at the 32-bit maximum must survive the round trip.
    const SetRef largest{4294967295u, 4294967295u};
    EXPECT_EQ(parse_activate_item_id(activate_item_id(largest)), largest);
}

struct IdCase {
    const char* id;
    std::optional<SetRef> expected;
};

class ParseActivateItemId : public ::testing::TestWithParam<IdCase> {};

TEST_P(ParseActivateItemId, AcceptsOnlyTwoDecimalIds) {
    EXPECT_EQ(parse_activate_item_id(GetParam().id), GetParam().expected) << GetParam().id;
}

// A leading plus and leading zeros are accepted. A minus, spaces, empty or extra parts, a value
// above 4294967295 or a differently cased prefix yield nullopt. Test names come from the index
// because the ids hold characters a test name cannot.
INSTANTIATE_TEST_SUITE_P(Table, ParseActivateItemId,
                         ::testing::Values(IdCase{"activate:+3:05", SetRef{3, 5}},
                                           IdCase{"activate:0:0", SetRef{0, 0}},
                                           IdCase{"activate:1:2:3", std::nullopt},
                                           IdCase{"activate:x:2", std::nullopt},
                                           IdCase{"activate:1:", std::nullopt},
                                           IdCase{"activate::2", std::nullopt},
                                           IdCase{"activate:12", std::nullopt},
                                           IdCase{"activate:-1:2", std::nullopt},
                                           IdCase{"activate:1: 2", std::nullopt},
                                           IdCase{"activate:+:2", std::nullopt},
                                           IdCase{"activate:4294967296:1", std::nullopt},
                                           IdCase{"Activate:1:2", std::nullopt},
                                           IdCase{"open", std::nullopt}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace quendrel
