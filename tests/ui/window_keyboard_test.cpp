/*
 * Checks the settings window's keyboard handling, font handling, hover hints, accessible names and
 * icon. Each test builds its own WindowUnderTest. The font test changes the application-wide font
 * and restores it in TearDown, so later tests see the saved font. The accessibility test walks the
 * whole accessible tree from the window for several fixtures.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>

#include "ui/window_fixtures.h"
#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

TEST(AutostartCheckBox, SpaceReturnAndEnterEachToggleItWhenItHasTheFocus) {
    WindowUnderTest ui;
    QSignalSpy toggles(&ui.window(), &SettingsWindow::autostart_toggled);
    QQuickItem* box = ui.item("autostartCheckBox");
    box->forceActiveFocus(Qt::TabFocusReason);
    bool expected = false;
    // Each key flips the box once, so after the four keys it has gone on, off, on and off and
    // emitted four toggles carrying those values.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Return}) {
        ui.key(key);
        expected = !expected;
        EXPECT_EQ(ui.window().autostart_enabled(), expected) << key;
        ASSERT_FALSE(toggles.isEmpty());
        EXPECT_EQ(toggles.last().first().toBool(), expected);
    }
    EXPECT_EQ(toggles.count(), 4);
}

// Sets the application point size before the window is built, so the window is laid out with it.
// TearDown restores the saved font even when the test fails.
class SmallDesktopFont : public testing::TestWithParam<double> {
protected:
    void SetUp() override {
        saved_ = QGuiApplication::font();
        QFont desktop = saved_;
        desktop.setPointSizeF(GetParam());
        QGuiApplication::setFont(desktop);
    }
    void TearDown() override { QGuiApplication::setFont(saved_); }
    QFont saved_;
};

TEST_P(SmallDesktopFont, LeavesTheGermanCheckBoxLabelWholeAndTheTickInsideItsBox) {
    WindowUnderTest ui;
    ui.window().set_autostart_enabled(true);
    ui.settle();
    QQuickItem* box = ui.item("autostartCheckBox");
    QQuickItem* label = box->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(text_of(label), "Beim Anmelden starten");
    EXPECT_FALSE(label->property("truncated").toBool());
    EXPECT_LE(scene_rect(label).right(), scene_rect(box).right());

    QQuickItem* indicator = box->property("indicator").value<QQuickItem*>();
    const QRectF square = scene_rect(indicator);
    EXPECT_EQ(square.size(), QSizeF(18, 18));
    QQuickItem* tick = ui.item("autostartTick", indicator);
    // The drawn tick is taken as the item's content size centred in the item, then mapped to the
    // scene. With no content width the rectangle is empty.
    const QRectF drawn = tick->mapRectToScene(tick->property("contentWidth").toReal() > 0
                                                   ? QRectF((tick->width() - tick->property("contentWidth").toReal()) / 2,
                                                            (tick->height() - tick->property("contentHeight").toReal()) / 2,
                                                            tick->property("contentWidth").toReal(),
                                                            tick->property("contentHeight").toReal())
                                                   : QRectF());
    // A half-pixel margin is allowed on each side of the 18 px square.
    EXPECT_TRUE(square.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn)) << drawn.width() << 'x' << drawn.height();
}

INSTANTIATE_TEST_SUITE_P(PointSizes, SmallDesktopFont, testing::Values(10.0, 11.0, 14.0));

TEST(LanguageChoice, ChangingTheLanguageKeepsTheSegmentsAndTheirHoverAndUpdatesTheHint) {
    WindowUnderTest ui;
    // The QPointer turns null if the segment is deleted, so the later check tells a kept segment
    // from one rebuilt on the language change.
    QPointer<QQuickItem> automatic = ui.item("languageSegment0");
    ui.hover(automatic);
    ASSERT_EQ(ui.hover_hint().text(), "Systemsprache verwenden");
    ui.window().set_ui_english(true);
    ui.settle();
    ASSERT_FALSE(automatic.isNull());
    EXPECT_EQ(ui.item("languageSegment0"), automatic.data());
    EXPECT_EQ(ui.hover_hint().text(), "Follow system language");
    // The hovered hint also appears as the status message. Hovering the status bar, which has no
    // hint, empties it.
    EXPECT_EQ(text_of(ui.item("statusMessage")), "Follow system language");
    ui.hover(ui.item("statusBar"));
    EXPECT_EQ(ui.hover_hint().text(), "");
}

bool has_private_use_character(const QString& text) {
    for (const QChar c : text) {
        // U+E000 to U+F8FF is the Private Use Area of the Basic Multilingual Plane. Characters
        // beyond that plane arrive as surrogate halves, which fall outside this range.
        if (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF) return true;
    }
    return false;
}

// Every element in the tree under `node`.
void collect_elements(QAccessibleInterface* node, QList<QAccessibleInterface*>& elements, int depth = 0) {
    // The depth limit of 40 ends the walk in a tree that is very deep or loops back on itself.
    if (node == nullptr || depth > 40) return;
    elements.append(node);
    for (int i = 0; i < node->childCount(); ++i) collect_elements(node->child(i), elements, depth + 1);
}

// An icon is a text of its own named by its code point: a control is never named by one, and no
// other text holds one.
TEST(Accessibility, AnIconCodePointNamesOnlyTheIconsOwnText) {
    // The fixtures ending in "dialog", and "about", open a dialog. The others show the main window
    // with a program selected or with a failed status.
    for (const char* fixture : {"programs", "name-dialog", "set-dialog", "about", "failure"}) {
        WindowUnderTest ui;
        ASSERT_TRUE(fill_fixture(ui.window(), fixture, true));
        ui.settle();
        QList<QAccessibleInterface*> elements;
        collect_elements(QAccessible::queryAccessibleInterface(ui.quick_window()), elements);
        EXPECT_GT(elements.size(), 5) << fixture;
        QStringList names;
        int icons = 0;
        for (QAccessibleInterface* element : elements) {
            const QString name = element->text(QAccessible::Name);
            names.append(name);
            if (!has_private_use_character(name)) continue;
            ++icons;
            EXPECT_EQ(element->role(), QAccessible::StaticText) << fixture << ": " << name.toStdString();
            EXPECT_EQ(name.size(), 1) << fixture << ": " << name.toStdString();
        }
        // Each fixture must contain at least one icon, so the test cannot pass by finding none.
        EXPECT_GT(icons, 0) << fixture;
        // An open dialog is all that can be reached; the sidebar's Help is behind it.
        const bool dialog = std::string(fixture).ends_with("dialog") || fixture == std::string("about");
        EXPECT_EQ(names.contains("Close (Esc)"), dialog) << fixture;
        EXPECT_EQ(names.contains("Help"), !dialog) << fixture;
    }
}

TEST(WindowIcon, IsTheProgramsIconInSeveralSizes) {
    WindowUnderTest ui;
    const QIcon icon = ui.quick_window()->icon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(64, 64)));
    const QImage large = icon.pixmap(QSize(64, 64)).toImage();
    EXPECT_EQ(large.size(), QSize(64, 64));
    EXPECT_EQ(large.pixelColor(0, 0).alpha(), 0);  // rounded corners
    // A pixel near the top centre must be strongly blue, so the icon is not drawn empty.
    EXPECT_GT(large.pixelColor(32, 4).blue(), 150);
}

}  // namespace
}  // namespace quendrel::test
