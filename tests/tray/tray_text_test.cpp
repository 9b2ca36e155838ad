#include "tray/tray_text.h"

#include <gtest/gtest.h>

namespace quendrel {
namespace {

TEST(EscapeMenuLabel, DoublesEveryAmpersand) {
    EXPECT_EQ(escape_menu_label("Tom & Jerry"), "Tom && Jerry");
    EXPECT_EQ(escape_menu_label("&&x&"), "&&&&x&&");
    EXPECT_EQ(escape_menu_label("plain"), "plain");
}

std::string repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

const std::string emoji = "\U0001F600";  // two UTF-16 units
const std::string ellipsis = "\u2026";

struct TooltipCase {
    const char* name;
    std::string text;
    std::string expected;
};

class FitTooltip : public ::testing::TestWithParam<TooltipCase> {};

TEST_P(FitTooltip, CutsByUtf16Units) { EXPECT_EQ(fit_tooltip(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Table, FitTooltip,
    ::testing::Values(
        TooltipCase{"exactly_127_units_stay_whole", repeat("a", 127), repeat("a", 127)},
        TooltipCase{"128_units_keep_126_and_ellipsis", repeat("a", 128), repeat("a", 126) + ellipsis},
        TooltipCase{"umlauts_count_one_unit_each", repeat("\u00e4", 127), repeat("\u00e4", 127)},
        TooltipCase{"umlauts_cut_by_units_not_bytes", repeat("\u00e4", 200), repeat("\u00e4", 126) + ellipsis},
        TooltipCase{"pair_ending_at_127_stays", repeat("a", 125) + emoji, repeat("a", 125) + emoji},
        TooltipCase{"pair_crossing_126_is_left_out_whole", repeat("a", 125) + emoji + "b",
                    repeat("a", 125) + ellipsis},
        TooltipCase{"pair_ending_at_126_is_kept", repeat("a", 124) + emoji + "bc",
                    repeat("a", 124) + emoji + ellipsis}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quendrel
