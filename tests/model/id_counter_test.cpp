/*
 * Checks take_next_id. It increments the counter and returns the new value, so a counter of 41
 * yields 42. At the highest Id it fails without touching the counter, with a message in the chosen
 * UI language.
 */
#include "model/id_counter.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "base/ui_language.h"

namespace quendrel {
namespace {

constexpr Id highest = std::numeric_limits<Id>::max();

TEST(IdCounter, HandsOutTheNextIdUntilNoneIsLeft) {
    struct Case {
        Id counter;
        std::optional<Id> taken;  // nothing: the counter is used up
    };
    // A counter of 0 hands out 1, so ids start at 1. highest−1 hands out the last id, and highest
    // itself is used up.
    const Case cases[] = {{0, 1}, {41, 42}, {highest - 1, highest}, {highest, std::nullopt}};
    for (const Case& c : cases) {
        Id next_id = c.counter;
        Result<Id> id = take_next_id(UiLanguage::English, next_id);
        ASSERT_EQ(id.ok(), c.taken.has_value()) << c.counter;
        if (c.taken) {
            EXPECT_EQ(id.value(), *c.taken);
            EXPECT_EQ(next_id, *c.taken);
        } else {
            // A failed take leaves the counter exactly as it was.
            EXPECT_EQ(next_id, c.counter);
        }
    }
}

TEST(IdCounter, AUsedUpCounterSaysSoInTheCurrentLanguage) {
    for (bool english : {true, false}) {
        Id next_id = highest;
        Result<Id> id = take_next_id(english ? UiLanguage::English : UiLanguage::German, next_id);
        ASSERT_FALSE(id.ok());
        EXPECT_EQ(id.error(), english ? "No more programs, files or config sets can be added: all ids are used up."
                                      : "Es können keine Programme, Dateien oder Configsets mehr hinzugefügt werden: "
                                        "alle IDs sind vergeben.");
    }
}

}  // namespace
}  // namespace quendrel
