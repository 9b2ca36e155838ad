// The shared components as a user meets them: their words fit inside them in both languages, text is
// readable on its background in both schemes, hovering and pressing change what is shown, and what
// is clicked is what is reported.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "ui/component_support.h"

namespace quendrel::test {
namespace {

// The text on most of the window's controls is small: WCAG asks 4.5:1 of such text.
constexpr double readable_contrast = 4.5;
// While a button is held down, for a moment, its words need only stand out as a control's parts do
// (WCAG's 3:1): the pressed primary button is lighter than at rest.
constexpr double legible_while_pressed = 3.0;

// WCAG's relative luminance of an opaque colour.
double relative_luminance(const QColor& colour) {
    // Each sRGB channel (0 to 1) is linearised: values up to 0.03928 are divided by 12.92, and
    // larger ones go through the 2.4 power curve. For example, 0.5 becomes ((0.5 + 0.055) /
    // 1.055)^2.4 ≈ 0.214.
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black gives 0. Alpha is ignored, so a
    // translucent colour must be blended with laid_over first.
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The brighter luminance always goes on top, so argument order does not matter. The ratio runs
// from 1 for equal colours to 21 for black on white, since (1 + 0.05) / (0 + 0.05) = 21.
double contrast_ratio(const QColor& a, const QColor& b) {
    const double lighter = std::max(relative_luminance(a), relative_luminance(b));
    const double darker = std::min(relative_luminance(a), relative_luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// A translucent colour as it shows on an opaque one.
QColor laid_over(const QColor& top, const QColor& below) {
    // Each channel is mixed in proportion to the top colour's alpha. For example, white at alpha
    // 0.5 over black gives 0.5 grey. The result from fromRgbF is opaque, and the alpha of `below`
    // is not used.
    const double alpha = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * alpha + below.redF() * (1 - alpha)),
                            static_cast<float>(top.greenF() * alpha + below.greenF() * (1 - alpha)),
                            static_cast<float>(top.blueF() * alpha + below.blueF() * (1 - alpha)));
}

// What the window shows of an item: its part of a screenshot.
QImage screenshot_of(WindowUnderTest& ui, const QQuickItem* item) {
    // The whole window is rendered and then cut to the item's scene rectangle, rounded outward to
    // whole pixels. The tests compare these images for equality, so any pixel that changes inside
    // that rectangle counts as a different look.
    return ui.quick_window()->grabWindow().copy(scene_rect(item).toAlignedRect());
}

// The colour the window shows at a point of an item.
QColor shown_colour(WindowUnderTest& ui, const QQuickItem* item, QPointF point) {
    // The item-local point is mapped to scene coordinates and rounded to the nearest pixel before
    // it is read.
    return ui.quick_window()->grabWindow().pixelColor(item->mapToScene(point).toPoint());
}

// How readable `text` is on the background an item shows at `point` (a point of its own fill).
double readability(WindowUnderTest& ui, const QQuickItem* text, const QQuickItem* item, QPointF point) {
    // `point` must lie on bare fill, clear of the text. Otherwise the sampled background would be
    // the text colour itself and the ratio would drop towards 1.
    const QColor background = shown_colour(ui, item, point);
    return contrast_ratio(laid_over(colour_of(text), background), background);
}

// Whether all of `inner` shows within `outer`; text counts with all it draws.
bool shows_within(const QQuickItem* inner, const QQuickItem* outer) {
    // Only the width is widened, to the text's implicit width, so that words running past an
    // item's set width still count. The outer rectangle gets half a pixel of slack on each side to
    // absorb rounding.
    QRectF drawn = scene_rect(inner);
    drawn.setWidth(std::max(drawn.width(), inner->implicitWidth()));
    return scene_rect(outer).adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn);
}

bool overlap(const QQuickItem* a, const QQuickItem* b) { return scene_rect(a).intersects(scene_rect(b)); }

// The shown child of the row holding `text` that is not `text`: the icon beside it.
QQuickItem* icon_beside(QQuickItem* text) {
    // This returns the first visible sibling and skips hidden ones. It expects `text` to have a
    // parent item.
    for (QQuickItem* child : text->parentItem()->childItems())
        if (child != text && child->isVisible()) return child;
    return nullptr;
}

// Pairs one label in two languages so that each fit test runs both.
struct Words {
    const char* german;
    const char* english;
};

// Three word pairs, two languages, and plain or compact give twelve badges. Each badge is built at
// (300, 300) and destroyed at the end of its iteration.
TEST(Badge, ItsWordsAndIconFitInsideInBothLanguages) {
    WindowUnderTest ui;
    for (const Words& words : {Words{"Aktiv: Nachtmodus mit Umlauten äöü", "Active: Night mode"},
                               Words{"Original aktiv", "Original active"}, Words{"Fehlt", "Missing"}}) {
        for (const char* text : {words.german, words.english}) {
            for (bool compact : {false, true}) {
                auto badge = make_component(
                    ui, QString("Badge { x: 300; y: 300; icon: \"\\uE73E\"; compact: %1; text: \"%2\" }").arg(compact ? "true" : "false").arg(text));
                // ASSERT stops here because the lookups below would dereference a null badge.
                ASSERT_TRUE(badge);
                QQuickItem* label = ui.item("badgeText", badge.get());
                QQuickItem* icon = icon_beside(label);
                ASSERT_NE(icon, nullptr);
                EXPECT_TRUE(shows_within(label, badge.get())) << text << (compact ? " compact" : "");
                EXPECT_TRUE(shows_within(icon, badge.get())) << text << (compact ? " compact" : "");
                // The icon and the words must not share any area, even if both fit inside.
                EXPECT_FALSE(overlap(icon, label)) << text << (compact ? " compact" : "");
            }
        }
    }
}

// Neutral, success, accent and danger each look their own, and their words stay readable.
TEST(Badge, EachKindLooksItsOwnAndStaysReadableInBothSchemes) {
    WindowUnderTest ui;
    for (bool dark : {false, true}) {
        ui.theme().force_scheme(dark);
        // The looks are gathered per scheme, so each kind is compared only with the kinds shown in
        // the same scheme.
        std::vector<QImage> looks;
        for (int kind : {0, 1, 2, 3}) {
            auto badge = make_component(ui, QString("Badge { x: 300; y: 300; kind: %1; text: \"Aktiv\" }").arg(kind));
            ASSERT_TRUE(badge);
            // The point (4, half the height) sits at the badge's left edge, on fill and clear of
            // its words.
            const double contrast = readability(ui, ui.item("badgeText", badge.get()), badge.get(), {4, badge->height() / 2});
            EXPECT_GE(contrast, readable_contrast) << "kind " << kind << (dark ? " dark" : " light");
            const QImage look = screenshot_of(ui, badge.get());
            // Each new kind is compared with every earlier one, so four kinds make six comparisons
            // per scheme.
            for (const QImage& other : looks) EXPECT_NE(look, other) << "kind " << kind << (dark ? " dark" : " light");
            looks.push_back(look);
        }
        // Any other kind is shown as neutral.
        for (int kind : {4, -1, 5}) {
            auto badge = make_component(ui, QString("Badge { x: 300; y: 300; kind: %1; text: \"Aktiv\" }").arg(kind));
            ASSERT_TRUE(badge);
            EXPECT_EQ(screenshot_of(ui, badge.get()), looks.front()) << "kind " << kind << (dark ? " dark" : " light");
        }
    }
}

TEST(ActionButton, ItsWordsAndIconFitInsideInBothLanguages) {
    WindowUnderTest ui;
    for (const Words& words : {Words{"Erstes Programm anlegen", "Add first program"},
                               Words{"Ordner hinzufügen", "Add folder"}, Words{"Erneut anwenden", "Reapply"}}) {
        for (const char* text : {words.german, words.english}) {
            auto button = make_component(
                ui, QString("ActionButton { x: 300; y: 300; icon: \"\\uE710\"; text: \"%1\" }").arg(text));
            ASSERT_TRUE(button);
            // The label and the icon are found by object name inside the button.
            QQuickItem* label = ui.item("buttonLabel", button.get());
            QQuickItem* icon = ui.item("buttonIcon", button.get());
            EXPECT_TRUE(shows_within(label, button.get())) << text;
            EXPECT_TRUE(shows_within(icon, button.get())) << text;
            EXPECT_FALSE(overlap(icon, label)) << text;
        }
    }
}

TEST(ActionButton, AnIconOnlyButtonIsNoNarrowerThanItIsHighAndNamedByItsTooltip) {
    WindowUnderTest ui;
    // With no text, only the tooltip can name the button.
    auto button = make_component(ui, "ActionButton { x: 300; y: 300; icon: \"\\uE710\"; tooltip: \"Add new program\" }");
    ASSERT_TRUE(button);
    EXPECT_GE(button->width(), button->height());
    EXPECT_TRUE(shows_within(ui.item("buttonIcon", button.get()), button.get()));
    // The name is read the way assistive tools read it, through the accessibility interface.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button.get());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Add new program");
}

// Resting, hovered and pressed look different, for the primary and the plain button alike, in both
// schemes, and the words stay readable in each; one click is reported once.
TEST(ActionButton, HoverAndPressChangeWhatIsShownAndTheWordsStayReadable) {
    WindowUnderTest ui;
    for (bool dark : {false, true}) {
        ui.theme().force_scheme(dark);
        for (bool primary : {true, false}) {
            // Labels each failure with its variant and scheme, for example "plain dark".
            const std::string which = std::string(primary ? "primary" : "plain") + (dark ? " dark" : " light");
            auto button = make_component(
                ui, QString("ActionButton { x: 300; y: 300; width: 120; height: 36; primary: %1; text: \"Go\" }").arg(primary ? "true" : "false"));
            ASSERT_TRUE(button);
            QQuickItem* label = ui.item("buttonLabel", button.get());
            // A point of the button's own fill beside its words, used to sample the background in
            // every state.
            const QPointF fill{4, button->height() / 2};
            // QTest mouse events take window coordinates, so the centre is mapped to the scene.
            const QPoint centre = button->mapToScene({button->width() / 2, button->height() / 2}).toPoint();
            // The spy is set up before any pointer event, so the single expected click covers the
            // whole press and release.
            QSignalSpy clicks(button.get(), SIGNAL(clicked()));

            const QImage resting = screenshot_of(ui, button.get());
            EXPECT_GE(readability(ui, label, button.get(), fill), readable_contrast) << which << " resting";
            ui.hover(button.get());
            const QImage hovered = screenshot_of(ui, button.get());
            EXPECT_GE(readability(ui, label, button.get(), fill), readable_contrast) << which << " hovered";
            // The press is held without a release, so the pressed look can be captured before the
            // button is let go.
            QTest::mousePress(ui.quick_window(), Qt::LeftButton, {}, centre);
            ui.settle();
            const QImage pressed = screenshot_of(ui, button.get());
            // The pressed state is held to the lower 3:1 bar.
            EXPECT_GE(readability(ui, label, button.get(), fill), legible_while_pressed) << which << " pressed";
            QTest::mouseRelease(ui.quick_window(), Qt::LeftButton, {}, centre);
            ui.settle();

            EXPECT_NE(resting, hovered) << which;
            EXPECT_NE(hovered, pressed) << which;
            EXPECT_NE(resting, pressed) << which;
            // One press followed by one release must report exactly one click.
            EXPECT_EQ(clicks.count(), 1) << which;
            // The pointer is moved away, so the next button, built at the same place, starts out
            // unhovered.
            ui.hover_at({5, 5});
        }
    }
}

TEST(FramedButton, ItsWordsAndIconFitInsideAndAnIconOnlyOneIsSquare) {
    WindowUnderTest ui;
    // The escaped character is an ellipsis, so labels with a trailing ellipsis are measured too.
    for (const char* text : {"Neu zuordnen \u2026", "Reassign \u2026", "Bearbeiten", "Edit"}) {
        auto button = make_component(
            ui, QString("FramedButton { x: 300; y: 300; glyph: \"\\uE70F\"; label: \"%1\" }").arg(text));
        ASSERT_TRUE(button);
        QQuickItem* label = nullptr;
        // The label is found by its text among everything that find_all returns for an empty name;
        // the last match wins.
        for (QQuickItem* item : find_all(button.get(), ""))
            if (item->property("text").toString() == text) label = item;
        ASSERT_NE(label, nullptr) << text;
        QQuickItem* icon = icon_beside(label);
        ASSERT_NE(icon, nullptr) << text;
        EXPECT_TRUE(shows_within(label, button.get())) << text;
        EXPECT_TRUE(shows_within(icon, button.get())) << text;
        EXPECT_FALSE(overlap(icon, label)) << text;
    }
    // With only a glyph and no label, width and height must be equal.
    auto square = make_component(ui, "FramedButton { x: 300; y: 300; glyph: \"\\uE8A7\" }");
    ASSERT_TRUE(square);
    EXPECT_EQ(square->width(), square->height());
}

TEST(FramedButton, ADisabledOneLooksDisabledAndIsInert) {
    WindowUnderTest ui;
    auto button = make_component(ui, "FramedButton { x: 300; y: 300; glyph: \"\\uE8A7\"; hint: \"Open current live file\" }");
    ASSERT_TRUE(button);
    // Taken while the button is still enabled, as the reference that the disabled look must differ
    // from.
    const QImage enabled = screenshot_of(ui, button.get());
    button->setEnabled(false);
    ui.settle();
    EXPECT_NE(screenshot_of(ui, button.get()), enabled);
    // The spy starts after disabling, so it counts only clicks on the disabled button.
    QSignalSpy clicks(button.get(), SIGNAL(clicked()));
    ui.click(button.get());
    EXPECT_EQ(clicks.count(), 0);
    // The pointer has just been over the button for the click, yet no hint text is set.
    EXPECT_EQ(ui.hover_hint().text(), "");
    // Captured while the pointer is still on the button after the click, then compared with the
    // look after it leaves.
    const QImage hovered = screenshot_of(ui, button.get());
    ui.hover_at({5, 5});
    EXPECT_EQ(hovered, screenshot_of(ui, button.get())) << "hovering a disabled button changes what it shows";
}

TEST(FramedButton, TheDangerVariantShowsItsFrameOnlyWhileHovered) {
    WindowUnderTest ui;
    auto button = make_component(ui, "FramedButton { x: 300; y: 300; danger: true; glyph: \"\\uE74D\" }");
    ASSERT_TRUE(button);
    // The border grouped property is read as a QObject, so its width can be checked directly as
    // well as on screen.
    QObject* border = button->property("border").value<QObject*>();
    const QImage resting = screenshot_of(ui, button.get());
    // At rest the danger variant has no frame at all.
    EXPECT_EQ(border->property("width").toInt(), 0);
    ui.hover(button.get());
    EXPECT_GT(border->property("width").toInt(), 0);
    EXPECT_NE(screenshot_of(ui, button.get()), resting);
    ui.hover_at({5, 5});
    // Leaving must restore exactly the resting image.
    EXPECT_EQ(screenshot_of(ui, button.get()), resting);
}

TEST(PageTabButton, ItsWordsFitAndACountPillShowsOnlyForCountsOfZeroOrMoreHoldingItsNumber) {
    WindowUnderTest ui;
    for (const char* text : {"Originaldateien", "Original files", "Configsets", "Config sets"}) {
        // Every label is checked together with a count of 4, so the pill must fit beside even the
        // longest words.
        auto tab = make_component(ui, QString("PageTabButton { x: 300; y: 300; height: 36; text: \"%1\"; count: 4 }").arg(text));
        ASSERT_TRUE(tab);
        EXPECT_TRUE(shows_within(ui.item("tabLabel", tab.get()), tab.get())) << text;
        EXPECT_TRUE(shows_within(ui.item("countPill", tab.get()), tab.get())) << text;
        EXPECT_FALSE(overlap(ui.item("tabLabel", tab.get()), ui.item("countPill", tab.get()))) << text;
    }
    auto tab = make_component(ui, "PageTabButton { x: 300; y: 300; height: 36; text: \"Config sets\"; count: -1 }");
    ASSERT_TRUE(tab);
    // find returns null when the item does not exist, whereas item would fail the test.
    EXPECT_EQ(ui.find("countPill", tab.get()), nullptr);
    // The count is changed on the live tab, so the pill must appear when the count goes from -1 to
    // 0. The five-digit number must also still fit inside it.
    for (int count : {0, 12345}) {
        tab->setProperty("count", count);
        ui.settle();
        QQuickItem* pill = ui.item("countPill", tab.get());
        // value(0) yields null instead of crashing when the pill has no children.
        QQuickItem* number = pill->childItems().value(0);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(text_of(number), QString::number(count));
        EXPECT_TRUE(shows_within(number, pill)) << count;
    }
}

TEST(PageTabButton, TheSelectedTabIsMarkedAndItsWordsStayReadable) {
    WindowUnderTest ui;
    for (bool dark : {false, true}) {
        ui.theme().force_scheme(dark);
        auto tab = make_component(ui, "PageTabButton { x: 300; y: 300; text: \"Config sets\"; height: 36 }");
        ASSERT_TRUE(tab);
        QQuickItem* underline = ui.item("underline", tab.get());
        QQuickItem* label = ui.item("tabLabel", tab.get());
        const QImage unselected = screenshot_of(ui, tab.get());
        // Unselected, the underline is fully transparent rather than absent, so its item can still
        // be looked up.
        EXPECT_EQ(colour_of(underline).alpha(), 0);
        // The point (2, 2) is the tab's top-left corner, away from its words.
        EXPECT_GE(readability(ui, label, tab.get(), {2, 2}), readable_contrast) << (dark ? "dark" : "light");
        tab->setProperty("selected", true);
        ui.settle();
        EXPECT_GT(colour_of(underline).alpha(), 0);
        EXPECT_NE(screenshot_of(ui, tab.get()), unselected);
        EXPECT_GE(readability(ui, label, tab.get(), {2, 2}), readable_contrast) << (dark ? "dark" : "light");
    }
}

// Notes each chosen entry together with whether the popup was still open at that moment.
class ActivationRecorder : public QObject {
    Q_OBJECT
public:
    // The popup is not owned here and must outlive the recorder.
    explicit ActivationRecorder(QObject* popup) : popup_(popup) {}
    std::vector<std::pair<int, bool>> activations;
public slots:
    // Visibility is read at the moment the signal arrives. This tells whether the popup had
    // already closed before the choice was reported.
    void record(int index) { activations.emplace_back(index, popup_->property("visible").toBool()); }
private:
    QObject* popup_;
};

// The entry whose text this is, among the popup's.
QQuickItem* menu_entry(WindowUnderTest& ui, const QString& text) {
    // The whole window content is searched. Requiring a valid `destructive` property keeps other
    // items with the same text from matching, and hidden entries are skipped.
    for (QQuickItem* item : find_all(ui.quick_window()->contentItem(), ""))
        if (item->isVisible() && item->property("text").toString() == text && item->property("destructive").isValid())
            return item;
    return nullptr;
}

TEST(MoreMenuButton, ItsPopupOpensInTheWindowBesideTheButtonAndReportsTheChosenEntryAfterClosing) {
    WindowUnderTest ui;
    auto button = make_component(
        ui, "MoreMenuButton { x: 400; y: 100; entries: [\"Rename\", \"Delete\"]; destructive_index: 1 }");
    ASSERT_TRUE(button);
    // The popup is found by object name among the button's QObject children.
    QObject* popup = button->findChild<QObject*>("moreMenuPopup");
    ASSERT_NE(popup, nullptr);
    ui.click(button.get());
    // ASSERT is used because the entries below exist only while the popup is open.
    ASSERT_TRUE(popup->property("visible").toBool());

    QQuickItem* rename = menu_entry(ui, "Rename");
    QQuickItem* remove = menu_entry(ui, "Delete");
    ASSERT_NE(rename, nullptr);
    ASSERT_NE(remove, nullptr);
    // The window's own rectangle, in scene coordinates, which every entry must lie within.
    const QRectF window(0, 0, ui.quick_window()->width(), ui.quick_window()->height());
    for (QQuickItem* entry : {rename, remove}) {
        EXPECT_TRUE(window.contains(scene_rect(entry)));
        // The menu must open beside the button, not over it.
        EXPECT_FALSE(overlap(entry, button.get())) << "an entry covers the button";
    }
    // Rename sits above Delete, with half a pixel of slack for rounding.
    EXPECT_LT(scene_rect(rename).bottom(), scene_rect(remove).top() + 0.5);

    ActivationRecorder recorder(popup);
    // String-based SIGNAL and SLOT need the Q_OBJECT class and the .moc include at the end of the
    // file.
    QObject::connect(button.get(), SIGNAL(activated(int)), &recorder, SLOT(record(int)));
    ui.click(remove);
    ASSERT_EQ(recorder.activations.size(), 1u);
    // Index 1 is "Delete", and false means the popup had already closed when the choice was
    // reported.
    EXPECT_EQ(recorder.activations[0], std::make_pair(1, false));
}

}  // namespace
}  // namespace quendrel::test

#include "components_test.moc"
