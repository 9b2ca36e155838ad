/*
 * Checks the theme helpers. colour_from_rgba_text parses "#RRGGBB" and "#RRGGBBAA" text, and
 * with_alpha swaps a colour's alpha. UiTheme picks its tints and sidebar colour from a light or
 * dark scheme, which comes either from the application palette or from force_scheme, and each
 * switch is counted through schemeChanged.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>

#include "win/ui_theme.h"

namespace quendrel {
namespace {

// One parse case: the input text, the AARRGGBB value it must give, and whether it must parse at
// all.
struct ColourText {
    const char* text;
    QRgb expected;  // 0 with valid false: not a colour
    bool valid;
};

// Makes gtest name a failing case by its input text instead of dumping the struct's bytes.
void PrintTo(const ColourText& c, std::ostream* os) { *os << c.text; }

class ColourFromRgbaText : public testing::TestWithParam<ColourText> {};

TEST_P(ColourFromRgbaText, ReadsTheAlphaLast) {
    const QColor colour = colour_from_rgba_text(GetParam().text);
    EXPECT_EQ(colour.isValid(), GetParam().valid);
    if (GetParam().valid) {
        EXPECT_EQ(colour.rgba(), GetParam().expected);
    }
}

// The alpha pair comes last in the text but first in QRgb, so "#00000090" gives 0x90000000, and
// six digits give an opaque 0xff alpha. The three rejected inputs lack the '#', have five digits,
// or hold characters that are not hex.
INSTANTIATE_TEST_SUITE_P(Cases, ColourFromRgbaText,
                         testing::Values(ColourText{"#c42b1c", 0xffc42b1c, true},
                                         ColourText{"#00000090", 0x90000000, true},
                                         ColourText{"#ffffff0f", 0x0fffffff, true},
                                         ColourText{"#000000e6", 0xe6000000, true},
                                         ColourText{"c42b1c", 0, false},
                                         ColourText{"#c42b1", 0, false},
                                         ColourText{"#c42b1czz", 0, false}));

// The fraction is scaled to 0..255 and rounded: 0.26 × 255 = 66.3 gives 0x42, and 0.62 × 255 =
// 158.1 gives 0x9e. Fractions outside 0..1 clamp to 255 and 0 instead of wrapping.
TEST(WithAlpha, ReplacesTheAlphaRoundedAndKeepsTheColour) {
    EXPECT_EQ(with_alpha(QColor(0xc4, 0x2b, 0x1c), 0.26).rgba(), 0x42c42b1cu);
    EXPECT_EQ(with_alpha(colour_from_rgba_text("#000000e6"), 0.62).rgba(), 0x9e000000u);
    EXPECT_EQ(with_alpha(QColor(1, 2, 3), 1.7).alpha(), 255);
    EXPECT_EQ(with_alpha(QColor(1, 2, 3), -0.5).alpha(), 0);
}

struct Tints {
    bool dark;
    QRgb danger_strong, danger_soft, accent_strong, accent_soft;
};

void PrintTo(const Tints& t, std::ostream* os) { *os << (t.dark ? "dark" : "light"); }

class ThemeTints : public testing::TestWithParam<Tints> {};

TEST_P(ThemeTints, FollowTheScheme) {
    UiTheme theme;
    theme.force_scheme(GetParam().dark);
    EXPECT_EQ(theme.danger_strong().rgba(), GetParam().danger_strong);
    EXPECT_EQ(theme.danger_soft().rgba(), GetParam().danger_soft);
    EXPECT_EQ(theme.accent_strong().rgba(), GetParam().accent_strong);
    EXPECT_EQ(theme.accent_soft().rgba(), GetParam().accent_soft);
}

// Within each scheme, a strong tint and its soft tint share the same RGB and differ only in the
// alpha byte.
INSTANTIATE_TEST_SUITE_P(Schemes, ThemeTints,
                         testing::Values(Tints{false, 0x42c42b1c, 0x1ac42b1c, 0x3d005fb8, 0x17005fb8},
                                         Tints{true, 0x57ff99a4, 0x26ff99a4, 0x4d60cdff, 0x1f60cdff}));

TEST(UiTheme, FollowsTheApplicationPaletteUntilForced) {
    const QPalette original = QGuiApplication::palette();
    UiTheme theme;
    QSignalSpy changes(&theme, &UiTheme::schemeChanged);

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor("#202020"));
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(theme.dark());
    EXPECT_EQ(theme.sidebar(), QColor("#202020"));

    theme.force_scheme(false);
    EXPECT_FALSE(theme.dark());
    theme.force_scheme(std::nullopt);
    EXPECT_TRUE(theme.dark());

    QGuiApplication::setPalette(original);
    EXPECT_FALSE(theme.dark());
    EXPECT_EQ(theme.sidebar(), QColor("#ececec"));
    // There are four changes: the dark palette, forcing light, dropping the force back to the
    // palette's dark, and restoring the light palette.
    EXPECT_EQ(changes.count(), 4);
}

}  // namespace
}  // namespace quendrel
