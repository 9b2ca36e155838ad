#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ui/component_support.h"

namespace quendrel::test {
namespace {

TEST(Badge, AnyKindOutsideOneToThreeLooksNeutral) {
    WindowUnderTest ui;
    for (int kind : {0, 4, -1, 5}) {
        auto badge = make_component(ui, QString("Badge { text: \"x\"; kind: %1 }").arg(kind));
        ASSERT_TRUE(badge);
        EXPECT_EQ(colour_of(badge.get()), ui.theme().hover_fill()) << kind;
        EXPECT_EQ(badge->property("border").value<QObject*>()->property("color").value<QColor>(),
                  ui.theme().hairline());
        EXPECT_EQ(colour_of(ui.item("badgeText", badge.get())), ui.theme().muted_foreground());
    }
}

struct KindColours {
    int kind;
    bool dark;
    QRgb fill, border, text;
};

void PrintTo(const KindColours& k, std::ostream* os) { *os << "kind " << k.kind << (k.dark ? " dark" : " light"); }

class BadgeKinds : public testing::TestWithParam<KindColours> {};

TEST_P(BadgeKinds, TakeTheirColoursFromTheScheme) {
    WindowUnderTest ui;
    ui.theme().force_scheme(GetParam().dark);
    auto badge = make_component(ui, QString("Badge { text: \"x\"; kind: %1 }").arg(GetParam().kind));
    ASSERT_TRUE(badge);
    EXPECT_EQ(colour_of(badge.get()).rgba(), GetParam().fill);
    EXPECT_EQ(badge->property("border").value<QObject*>()->property("color").value<QColor>().rgba(),
              GetParam().border);
    EXPECT_EQ(colour_of(ui.item("badgeText", badge.get())).rgba(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadgeKinds,
                         testing::Values(KindColours{1, false, 0x1c0f7b0f, 0x470f7b0f, 0xff0f7b0f},
                                         KindColours{1, true, 0x296ccb5f, 0x576ccb5f, 0xff6ccb5f},
                                         KindColours{2, false, 0x17005fb8, 0x3d005fb8, 0xff005fb8},
                                         KindColours{3, true, 0x26ff99a4, 0x57ff99a4, 0xffff99a4}));

TEST(Badge, AnIconAddsTheGlyphAndAGapAndCompactIsSmaller) {
    WindowUnderTest ui;
    auto badge = make_component(ui, "Badge { text: \"Aktiv\" }");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->height(), 22);
    EXPECT_EQ(badge->property("radius").toDouble(), 11);
    const double plain = badge->implicitWidth();
    const double text = ui.item("badgeText", badge.get())->implicitWidth();
    EXPECT_NEAR(plain, 8 + text + 8, 0.01);

    badge->setProperty("icon", QString(QChar(0xE73E)));
    ui.settle();
    EXPECT_NEAR(badge->implicitWidth(), plain + 11 + 4, 1.0);

    badge->setProperty("compact", true);
    ui.settle();
    EXPECT_EQ(badge->height(), 19);
    EXPECT_EQ(badge->property("radius").toDouble(), 4);
}

TEST(ActionButton, AnIconOnlyButtonIsAtLeast30WideAndNamedByItsTooltip) {
    WindowUnderTest ui;
    auto button = make_component(ui, "ActionButton { icon: \"\\uE710\"; tooltip: \"Add new program\" }");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->implicitWidth(), 30);
    EXPECT_EQ(button->property("leftInset").toInt(), 8);
    button->setProperty("text", "Help");
    ui.settle();
    EXPECT_EQ(button->property("leftInset").toInt(), 11);
    EXPECT_EQ(button->property("rightInset").toInt(), 12);
    EXPECT_NEAR(button->implicitWidth(), 11 + 14 + 6 + ui.item("buttonLabel", button.get())->implicitWidth() + 12, 1.0);
}

TEST(ActionButton, APressedPrimaryButtonShowsTheAccentAtEightyPercent) {
    WindowUnderTest ui;
    auto button = make_component(ui, "ActionButton { x: 300; y: 300; width: 120; height: 36; primary: true; text: \"Go\" }");
    ASSERT_TRUE(button);
    EXPECT_EQ(colour_of(button.get()), ui.theme().accent());
    ui.hover(button.get());
    EXPECT_EQ(colour_of(button.get()).alpha(), 230);
    QTest::mousePress(ui.quick_window(), Qt::LeftButton, {}, QPoint(360, 318));
    ui.settle();
    EXPECT_EQ(colour_of(button.get()).alpha(), 204);
    QSignalSpy clicks(button.get(), SIGNAL(clicked()));
    QTest::mouseRelease(ui.quick_window(), Qt::LeftButton, {}, QPoint(360, 318));
    ui.settle();
    EXPECT_EQ(clicks.count(), 1);
}

TEST(FramedButton, IconOnlyIsASquareAndADisabledOneIsInert) {
    WindowUnderTest ui;
    auto button = make_component(ui, "FramedButton { x: 300; y: 300; glyph: \"\\uE8A7\"; hint: \"Open current live file\" }");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->width(), 28);
    EXPECT_EQ(button->height(), 28);
    button->setEnabled(false);
    ui.settle();
    EXPECT_EQ(button->opacity(), 0.4);
    QSignalSpy clicks(button.get(), SIGNAL(clicked()));
    ui.click(button.get());
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(ui.hover_hint().text(), "");
    EXPECT_EQ(colour_of(button.get()), ui.theme().control_background());
}

TEST(FramedButton, TheDangerVariantIsFramelessUntilHovered) {
    WindowUnderTest ui;
    auto button = make_component(ui, "FramedButton { x: 300; y: 300; danger: true; glyph: \"\\uE74D\" }");
    ASSERT_TRUE(button);
    QObject* border = button->property("border").value<QObject*>();
    EXPECT_EQ(border->property("width").toInt(), 0);
    EXPECT_EQ(colour_of(button.get()).alpha(), 0);
    ui.hover(button.get());
    EXPECT_EQ(border->property("width").toInt(), 1);
    EXPECT_EQ(colour_of(button.get()), ui.theme().danger_soft());
}

TEST(PageTabButton, ShowsACountPillOnlyForCountsOfZeroOrMore) {
    WindowUnderTest ui;
    auto tab = make_component(ui, "PageTabButton { text: \"Config sets\"; count: -1; height: 36 }");
    ASSERT_TRUE(tab);
    EXPECT_EQ(ui.find("countPill", tab.get()), nullptr);
    tab->setProperty("count", 0);
    ui.settle();
    QQuickItem* pill = ui.item("countPill", tab.get());
    EXPECT_EQ(pill->width(), 20);
    tab->setProperty("count", 12345);
    ui.settle();
    EXPECT_GT(ui.item("countPill", tab.get())->width(), 20);
    EXPECT_EQ(colour_of(ui.item("underline", tab.get())).alpha(), 0);
    tab->setProperty("selected", true);
    ui.settle();
    EXPECT_EQ(colour_of(ui.item("underline", tab.get())), ui.theme().accent());
}

// Notes each chosen entry together with whether the popup was still open at that moment.
class ActivationRecorder : public QObject {
    Q_OBJECT
public:
    explicit ActivationRecorder(QObject* popup) : popup_(popup) {}
    std::vector<std::pair<int, bool>> activations;
public slots:
    void record(int index) { activations.emplace_back(index, popup_->property("visible").toBool()); }
private:
    QObject* popup_;
};

TEST(MoreMenuButton, ReportsTheChosenEntryAfterItsPopupClosed) {
    WindowUnderTest ui;
    auto button = make_component(
        ui, "MoreMenuButton { x: 400; y: 100; entries: [\"Rename\", \"Delete\"]; destructive_index: 1 }");
    ASSERT_TRUE(button);
    QObject* popup = button->findChild<QObject*>("moreMenuPopup");
    ASSERT_NE(popup, nullptr);
    ui.click(button.get());
    ASSERT_TRUE(popup->property("visible").toBool());
    EXPECT_EQ(popup->property("height").toDouble(), 10 + 2 * 30);
    EXPECT_EQ(popup->property("x").toDouble(), -160);
    EXPECT_EQ(popup->property("y").toDouble(), 34);

    ActivationRecorder recorder(popup);
    QObject::connect(button.get(), SIGNAL(activated(int)), &recorder, SLOT(record(int)));
    ui.click_at(QPointF(400 - 160 + 5 + 90, 100 + 34 + 5 + 30 + 15));
    ASSERT_EQ(recorder.activations.size(), 1u);
    EXPECT_EQ(recorder.activations[0], std::make_pair(1, false));
}

}  // namespace
}  // namespace quendrel::test

#include "components_test.moc"
