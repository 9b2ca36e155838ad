/*
 * Drives an open settings window in tests the way a user would. The constructor creates the host,
 * fixes the scheme, shows the window at a given size and waits until it is exposed. Each input
 * helper (resize, click, hover, key, type) sends events to the QQuickWindow and then calls settle.
 * That way the next lookup sees the updated bindings and layout. Lookups walk the visual item tree
 * breadth-first by objectName: find skips hidden subtrees, while find_all does not.
 */
#include "ui/window_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

namespace quendrel::test {

WindowUnderTest::WindowUnderTest(int width, int height) {
    auto created = settings_window_new();
    // On failure this records a non-fatal failure and returns with host_ left empty, so the show
    // and settle steps below run only when a host exists.
    if (!created) {
        ADD_FAILURE() << "settings_window_new failed: " << created.error();
        return;
    }
    host_ = std::move(created).value();
    // Passes false, as the viewer does when --dark is not given, so every test starts in the same
    // scheme.
    host_->theme().force_scheme(false);
    quick_window()->resize(width, height);
    quick_window()->show();
    // This check is non-fatal. settle then runs a polish pass so item sizes are final before the
    // test reads them.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(quick_window()));
    settle();
}

QQuickItem* WindowUnderTest::find(const QString& name, QQuickItem* within) const {
    // The visual tree, so that loaded content and popups are found where they are shown; hidden
    // items count as not there, as for the user.
    QList<QQuickItem*> pending{within ? within : quick_window()->contentItem()};
    // A hidden item is skipped together with its whole subtree. When names repeat, the first match
    // in breadth order wins.
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        if (!item->isVisible()) continue;
        if (item->objectName() == name) return item;
        pending.append(item->childItems());
    }
    return nullptr;
}

QQuickItem* WindowUnderTest::item(const QString& name, QQuickItem* within) const {
    QQuickItem* found = find(name, within);
    // EXPECT rather than ASSERT, so the test keeps running and the caller gets null back.
    EXPECT_NE(found, nullptr) << "no item named " << name.toStdString();
    return found;
}

void WindowUnderTest::resize(int width, int height) {
    quick_window()->resize(width, height);
    settle();
}

void WindowUnderTest::click(QQuickItem* item, QPointF offset) {
    // Only x is checked against the {-1, -1} default. An 80x30 item is clicked at (40, 15).
    if (offset.x() < 0) offset = QPointF(item->width() / 2, item->height() / 2);
    click_at(item->mapToScene(offset));
}

void WindowUnderTest::click_at(QPointF scene_point) {
    hover_at(scene_point);
    QTest::mouseClick(quick_window(), Qt::LeftButton, {}, scene_point.toPoint());
    settle();
}

void WindowUnderTest::hover(QQuickItem* item) {
    hover_at(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
}

void WindowUnderTest::hover_at(QPointF scene_point) {
    // The application drops a move to where the pointer already is (for example where an earlier
    // window left it), so the pointer always arrives from a neighbouring point.
    const QPoint point = scene_point.toPoint();
    // The pointer arrives from one pixel to the side: x = 0 comes from (1, y), and x = 100 comes
    // from (99, y).
    QTest::mouseMove(quick_window(), point + QPoint(point.x() > 0 ? -1 : 1, 0));
    QTest::mouseMove(quick_window(), point);
    settle();
}

void WindowUnderTest::key(Qt::Key key) {
    QTest::keyClick(quick_window(), key);
    settle();
}

void WindowUnderTest::type(const QString& text) {
    // Sends one key click per character by its Latin-1 value, then settles once after the whole
    // text.
    for (const QChar c : text) QTest::keyClick(quick_window(), c.toLatin1());
    settle();
}

void WindowUnderTest::settle() {
    // Items scheduled with deleteLater are removed first, so lookups made after settling no longer
    // find them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Grabbing runs the polish pass (layouts) and a frame synchronously.
    quick_window()->grabWindow();
    // A second pass delivers events that were posted while the frame was rendered.
    QCoreApplication::processEvents();
}

QRectF scene_rect(const QQuickItem* item) {
    // Maps the item-local rectangle to the scene, so it includes every ancestor's offset and
    // transform.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QRectF expect_centred_card(WindowUnderTest& ui, const QRectF& expected) {
    const QRectF card = scene_rect(ui.item("dialogCard"));
    // x and width must match exactly. The vertical centre only has to lie within half a pixel of
    // the window's: for a height of 700, between 349.5 and 350.5.
    EXPECT_EQ(card.x(), expected.x());
    EXPECT_EQ(card.width(), expected.width());
    EXPECT_NEAR(card.center().y(), ui.quick_window()->height() / 2.0, 0.5);
    if (expected.height() > 0) {
        EXPECT_EQ(card.height(), expected.height());
    }
    return card;
}

// Unlike find, this also returns hidden items and the root itself. within must not be null.
QList<QQuickItem*> find_all(QQuickItem* within, const QString& name) {
    QList<QQuickItem*> found;
    QList<QQuickItem*> pending{within};
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        if (item->objectName() == name) found.append(item);
        pending.append(item->childItems());
    }
    return found;
}

QColor colour_of(const QObject* object, const char* property) {
    // A missing or non-colour property yields a default, invalid QColor.
    return object->property(property).value<QColor>();
}

// A missing text property yields an empty string.
QString text_of(const QObject* object) { return object->property("text").toString(); }

}  // namespace quendrel::test
