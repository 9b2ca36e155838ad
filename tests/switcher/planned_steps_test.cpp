#include "switcher/planned_steps.h"

#include <gtest/gtest.h>

#include <vector>

namespace quendrel {
namespace {

using Entry = StepEntry::Kind;

// A step told apart from the others by its number.
PlannedStep numbered(std::uint32_t n) { return {PlannedStep::Kind::Rename, {Entry::Backup, n}, {Entry::Text, n}}; }

std::vector<PlannedStep> as_vector(const PlannedSteps& steps) { return {steps.begin(), steps.end()}; }

// The steps kept in the plan and those kept apart once there are more behave alike: each count is held
// as a std::vector holds it through adding, inserting, removing and copying.
TEST(PlannedSteps, HoldsAnyNumberOfStepsAsAVectorDoes) {
    for (std::uint32_t count = 0; count <= 6; ++count) {
        PlannedSteps steps;
        std::vector<PlannedStep> expected;
        for (std::uint32_t n = 1; n <= count; ++n) {
            steps.push_back(numbered(n));
            expected.push_back(numbered(n));
        }
        EXPECT_EQ(as_vector(steps), expected) << count << " added";

        steps.insert(steps.begin(), numbered(100));
        expected.insert(expected.begin(), numbered(100));
        EXPECT_EQ(as_vector(steps), expected) << count << " and one inserted first";

        const auto odd = [](const PlannedStep& s) { return s.from.number % 2 == 1; };
        EXPECT_EQ(erase_if(steps, odd), std::erase_if(expected, odd)) << count;
        EXPECT_EQ(as_vector(steps), expected) << count << " with the odd ones removed";

        const PlannedSteps copy = steps;
        steps.push_back(numbered(200));
        EXPECT_EQ(as_vector(copy), expected) << count << ": a copy keeps its own steps";
        EXPECT_FALSE(copy == steps) << count;
        expected.push_back(numbered(200));
        EXPECT_EQ(as_vector(steps), expected) << count;
    }
}

}  // namespace
}  // namespace quendrel
