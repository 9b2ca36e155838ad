/*
 * Checks where the welcome panel puts its column. One test uses a full window whose content area
 * has a known size. Another builds the panel alone at several sizes and recomputes the expected
 * width and position from the panel's own minimum and preferred column widths. A last test checks
 * button heights and step-card spacing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/component_support.h"

namespace quendrel::test {
namespace {

TEST(WelcomePanel, InAThousandPixelWideAreaTheColumnIs600WideAt200) {
    // 197 covers the 196 px sidebar and its 1 px separator, and 31 the strip below the main area,
    // so the content area is exactly 1000 × 600. Then (1000 − 600) / 2 = 200 and 600 / 2 = 300.
    WindowUnderTest ui(197 + 1000, 31 + 600);
    for (bool english : {false, true}) {
        ui.window().set_ui_english(english);
        ui.settle();
        const QRectF content = scene_rect(ui.item("contentArea"));
        ASSERT_EQ(content.size(), QSizeF(1000, 600));
        const QRectF column = scene_rect(ui.item("welcomeColumn"));
        EXPECT_EQ(column.x() - content.x(), 200);
        EXPECT_EQ(column.width(), 600);
        EXPECT_NEAR(column.center().y() - content.y(), 300, 0.5);
    }
}

struct PanelSize {
    int width, height;
};

void PrintTo(const PanelSize& s, std::ostream* os) { *os << s.width << 'x' << s.height; }

class WelcomePanelPlacement : public testing::TestWithParam<PanelSize> {};

// Centred between 36 px margins, at most 600 wide, never narrower than its content allows, and
// starting at the margins when the area is too small for it.
TEST_P(WelcomePanelPlacement, CentresTheColumnInsideTheMargins) {
    WindowUnderTest ui;
    const PanelSize size = GetParam();
    auto panel = make_component(ui, QString("WelcomePanel { width: %1; height: %2 }").arg(size.width).arg(size.height));
    ASSERT_TRUE(panel);
    const double minimum = panel->property("columnMinimumWidth").toDouble();
    const double preferred = panel->property("columnPreferredWidth").toDouble();
    EXPECT_GT(preferred, 600);  // the intro's one-line width
    QQuickItem* column = ui.item("welcomeColumn", panel.get());

    // The width is the smallest of the preferred width, the area less both 36 px margins, and 600,
    // but never below the minimum. If the minimum allows, 640 wide gives 568 and x = 36, and 1000
    // wide gives 600 and x = 36 + (928 − 600) / 2 = 200.
    const double width = std::max(minimum, std::min({preferred, size.width - 72.0, 600.0}));
    EXPECT_NEAR(column->width(), width, 0.5);
    EXPECT_NEAR(column->x(), 36 + std::max(0.0, (size.width - 72 - width) / 2), 0.5);
    EXPECT_NEAR(column->y(), 36 + std::max(0.0, (size.height - 72 - column->height()) / 2), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WelcomePanelPlacement,
                         testing::Values(PanelSize{1000, 600}, PanelSize{640, 500}, PanelSize{400, 300},
                                         PanelSize{180, 120}));

TEST(WelcomePanel, ButtonsAre36PxHighAndTheStepCardsShareOneHeight) {
    WindowUnderTest ui;
    EXPECT_EQ(ui.item("addFirstProgramButton")->height(), 36);
    EXPECT_EQ(ui.item("quickGuideButton")->height(), 36);
    const QRectF first = scene_rect(ui.item("stepCard1"));
    const QRectF second = scene_rect(ui.item("stepCard2"));
    // The step cards sit side by side with a 10 px gap between the first card's right edge and the
    // second's left edge.
    EXPECT_EQ(second.x() - first.right(), 10);
    EXPECT_EQ(first.height(), second.height());
}

}  // namespace
}  // namespace quendrel::test
