#pragma once
// An open settings window for tests, with the pointer and keyboard driven as a user would.

#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>
#include <string>

#include "win/settings_window_host.h"

namespace quendrel::test {

class WindowUnderTest {
public:
    // Builds the window, shows it at the given size and waits until it is exposed.
    explicit WindowUnderTest(int width = 1040, int height = 700);

    SettingsWindow& window() { return host_->window(); }
    UiTheme& theme() { return host_->theme(); }
    HoverHint& hover_hint() { return host_->hover_hint(); }
    QQuickWindow* quick_window() const { return host_->handle(); }
    SettingsWindowHost& host() { return *host_; }

    // The shown item with that objectName, or null; `within` narrows the search.
    QQuickItem* find(const QString& name, QQuickItem* within = nullptr) const;
    // Like find, but fails the test when there is none.
    QQuickItem* item(const QString& name, QQuickItem* within = nullptr) const;

    void resize(int width, int height);
    void click(QQuickItem* item, QPointF offset = {-1, -1});
    void click_at(QPointF scene_point);
    void hover(QQuickItem* item);
    void hover_at(QPointF scene_point);
    void key(Qt::Key key);
    void type(const QString& text);
    // Lets pending bindings, deferred deletions and layout passes run.
    void settle();

private:
    std::unique_ptr<SettingsWindowHost> host_;
};

QRectF scene_rect(const QQuickItem* item);
// Checks that the open dialog's card is centred with the expected x and width, and the expected
// height unless that is 0; returns the card's rectangle.
QRectF expect_centred_card(WindowUnderTest& ui, const QRectF& expected);
// Every item with that objectName in the visual tree under `within`, in tree order.
QList<QQuickItem*> find_all(QQuickItem* within, const QString& name);
QColor colour_of(const QObject* object, const char* property = "color");
QString text_of(const QObject* object);

}  // namespace quendrel::test
