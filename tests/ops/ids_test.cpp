/*
 * Checks take_ids. It hands out count ids that follow the counter and moves the counter to the
 * last id taken. When the ids would pass the largest Id, it refuses with an error and leaves the
 * counter as it was.
 */
#include <gtest/gtest.h>

#include <limits>

#include "base/language_flag.h"
#include "ops/ids.h"

namespace quendrel {
namespace {

constexpr Id top = std::numeric_limits<Id>::max();

struct IdCase {
    Id next_id;
    std::size_t count;
    std::vector<Id> taken;  // empty when refused
};

class TakeIds : public ::testing::TestWithParam<IdCase> {};

TEST_P(TakeIds, IdsFollowTheCounterAndNeverWrap) {
    // The refusal text is compared in English, so the UI language is set before every case.
    set_ui_language_english(true);
    Id next_id = GetParam().next_id;
    const auto ids = take_ids(next_id, GetParam().count);
    if (GetParam().taken.empty()) {
        ASSERT_FALSE(ids);
        EXPECT_EQ(ids.error(), "No free id left: config.json has reached the highest possible id.");
        EXPECT_EQ(next_id, GetParam().next_id);
        return;
    }
    ASSERT_TRUE(ids) << ids.error();
    EXPECT_EQ(ids.value(), GetParam().taken);
    EXPECT_EQ(next_id, GetParam().taken.back());
}

INSTANTIATE_TEST_SUITE_P(Cases, TakeIds,
                         ::testing::Values(IdCase{0, 1, {1}}, IdCase{7, 2, {8, 9}}, IdCase{top - 2, 2, {top - 1, top}},
                                           IdCase{top - 1, 1, {top}}, IdCase{top - 1, 2, {}}, IdCase{top, 1, {}}));

}  // namespace
}  // namespace quendrel
