/*
 * Tests the ActivateSetBar component, built alone inside the window with make_component. It checks
 * the button label and hint for each mix of selected-set state and language, and that the button
 * fires activate_set both on a click and on an accessible press. It also checks the bar's height
 * and alignment in a column layout at a wide and a narrow width. The texts are read after
 * properties change under an already built bar, so they must follow through bindings.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ui/mapping_support.h"

namespace quendrel::test {
namespace {

// Expected button label and hint for one set state and language.
struct BarTexts {
    bool active;
    bool english;
    const char* label;
    const char* hint;
};

void PrintTo(const BarTexts& t, std::ostream* os) { *os << (t.active ? "active " : "inactive ") << (t.english ? "en" : "de"); }

class ActivateSetBarTexts : public testing::TestWithParam<BarTexts> {};

// The bar is built once and the properties changed under it: its texts follow at once.
TEST_P(ActivateSetBarTexts, FollowTheSelectedSetsStateAndTheLanguage) {
    WindowUnderTest ui;
    auto bar = make_component(ui, "ActivateSetBar { x: 20; y: 20; width: 760 }");
    // Stops the case when the component failed to build.
    ASSERT_TRUE(bar);
    ui.window().set_selected_set_active(GetParam().active);
    ui.window().set_ui_english(GetParam().english);
    ui.settle();
    QQuickItem* button = ui.item("activateSetButton", bar.get());
    EXPECT_EQ(text_of(button), GetParam().label);
    // The accessible name must match the visible label in each state and language.
    EXPECT_EQ(accessible_name(button), GetParam().label);
    EXPECT_EQ(text_of(ui.item("activateHint", bar.get())), GetParam().hint);
}

INSTANTIATE_TEST_SUITE_P(
    States, ActivateSetBarTexts,
    testing::Values(
        BarTexts{false, true, "Activate this set", "Selecting a set does not switch yet. Click “Activate this set” to switch files."},
        BarTexts{false, false, "Dieses Set aktivieren", "Auswahl schaltet noch nicht um. Erst mit „Dieses Set aktivieren“ werden die Dateiversionen gewechselt."},
        BarTexts{true, true, "Reapply", "This set is active. “Reapply” copies modified set files onto the originals again."},
        BarTexts{true, false, "Erneut anwenden", "Dieses Set ist aktiv. „Erneut anwenden“ kopiert geänderte Set-Dateien nochmals auf die Originale."}));

TEST(ActivateSetBar, TheButtonActivatesByAClickAndByItsAccessibleActionAndWritesNoHint) {
    WindowUnderTest ui;
    auto bar = make_component(ui, "ActivateSetBar { x: 20; y: 20; width: 760 }");
    ASSERT_TRUE(bar);
    QSignalSpy activations(&ui.window(), &SettingsWindow::activate_set);
    QQuickItem* button = ui.item("activateSetButton", bar.get());
    ui.click(button);
    EXPECT_EQ(activations.count(), 1);
    // A click on this button leaves the hover hint empty.
    EXPECT_EQ(ui.hover_hint().text(), "");
    // The accessible press must fire the same signal as the click, bringing the count to 2.
    press_accessibly(button);
    EXPECT_EQ(activations.count(), 2);
}

// Bar width and whether the English hint is expected to wrap at it.
struct BarWidth {
    int width;
    bool wraps;
};

void PrintTo(const BarWidth& w, std::ostream* os) { *os << w.width; }

class ActivateSetBarWidths : public testing::TestWithParam<BarWidth> {};

// In a column, as the page hosts it: 36 px high while the hint fits on one line, taller when it
// wraps; the button stays 36 px high and whole, glyph and button centred vertically.
TEST_P(ActivateSetBarWidths, GrowsWithItsWrappedHintOnly) {
    WindowUnderTest ui;
    ui.window().set_ui_english(true);
    // A filler item above the bar takes the remaining height, so the bar ends at the column's
    // bottom edge, 20 + 600 = 620.
    auto column = make_component(ui, QString("ColumnLayout { x: 20; y: 20; width: %1; height: 600; spacing: 10; "
                                             "Item { Layout.fillWidth: true; Layout.fillHeight: true } "
                                             "ActivateSetBar { Layout.fillWidth: true } }").arg(GetParam().width));
    ASSERT_TRUE(column);
    QQuickItem* bar = ui.item("activateSetBar", column.get());
    QQuickItem* hint = ui.item("activateHint", bar);
    QQuickItem* button = ui.item("activateSetButton", bar);
    EXPECT_EQ(bar->width(), GetParam().width);
    if (GetParam().wraps) {
        EXPECT_GT(bar->height(), 36);
        // When the hint wraps, the bar is exactly as high as the hint's implicit height.
        EXPECT_EQ(bar->height(), hint->implicitHeight());
    } else {
        EXPECT_EQ(bar->height(), 36);
    }
    EXPECT_EQ(scene_rect(bar).bottom(), 20 + 600);
    EXPECT_EQ(button->height(), 36);
    // The button is never squeezed below its implicit width, and it sits at the bar's right edge,
    // centred vertically.
    EXPECT_GE(button->width(), button->implicitWidth());
    EXPECT_NEAR(scene_rect(button).right(), scene_rect(bar).right(), 1.0);
    EXPECT_NEAR(scene_rect(button).center().y(), scene_rect(bar).center().y(), 0.5);
    EXPECT_NEAR(scene_rect(ui.item("activateHintGlyph", bar)).center().y(), scene_rect(bar).center().y(), 0.5);
    // The hint starts exactly 12 px right of its glyph.
    EXPECT_EQ(scene_rect(hint).left() - scene_rect(ui.item("activateHintGlyph", bar)).right(), 12);
}

// At 900 px the English hint fits on one line; at 380 px it must wrap.
INSTANTIATE_TEST_SUITE_P(Widths, ActivateSetBarWidths, testing::Values(BarWidth{900, false}, BarWidth{380, true}));

}  // namespace
}  // namespace quendrel::test
