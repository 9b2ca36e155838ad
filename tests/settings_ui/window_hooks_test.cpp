/*
 * Checks WindowHooks, the per-window object that WindowHooks::of hands out and that sits in front
 * of a KeyWindow's own key handlers. With no capture running, key events reach the window
 * untouched. start_capture makes the hooks swallow keys until one combination goes to its
 * callback. capture_state then moves to Delivered, and back to Idle once that key is released.
 * Focus loss while waiting, end_capture, activation and closing are each driven by synthetic
 * events sent straight to the window with QCoreApplication::sendEvent.
 */
#include "win/window_hooks.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <vector>

#include "platform/hotkey_keys.h"

namespace quendrel {
namespace {

// A window that records the keys its own handlers receive.
class KeyWindow : public QWindow {
public:
    // Key codes that got past the hooks into the window's own handlers, in arrival order, compared
    // against what should have been swallowed.
    std::vector<int> pressed;
    std::vector<int> released;

protected:
    void keyPressEvent(QKeyEvent* event) override { pressed.push_back(event->key()); }
    void keyReleaseEvent(QKeyEvent* event) override { released.push_back(event->key()); }
};

class WindowHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 100);
        window.show();
        hooks = &WindowHooks::of(window);
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&window, &event);
    }
    void release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(&window, &event);
    }
    void start() {
        hooks->start_capture([this](CapturedKey key) { delivered.push_back(key); });
    }

    KeyWindow window;
    WindowHooks* hooks = nullptr;
    std::vector<CapturedKey> delivered;
};

TEST_F(WindowHooksTest, KeysPassWhileNothingIsRecorded) {
    press(Qt::Key_K, Qt::ControlModifier);
    release(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(window.pressed, std::vector<int>{Qt::Key_K});
    EXPECT_EQ(window.released, std::vector<int>{Qt::Key_K});
    // Asking again for the same window yields the same hooks object, not a new one.
    EXPECT_EQ(&WindowHooks::of(window), hooks);
}

TEST_F(WindowHooksTest, ARecordingSwallowsKeysUntilTheDeliveredKeyIsReleased) {
    start();
    // A bare Q press is neither delivered nor seen by the window, while the lone Control press
    // below does reach the window.
    press(Qt::Key_Q);
    release(Qt::Key_Q);
    press(Qt::Key_Control, Qt::ControlModifier);
    press(Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], (CapturedKey{CapturedKey::Kind::Combination, hotkey_key_named("K"), true, false, false, false}));
    EXPECT_EQ(hooks->capture_state(), WindowHooks::CaptureState::Delivered);
    press(Qt::Key_J, Qt::ControlModifier);  // after delivery, presses go to the window again
    release(Qt::Key_J, Qt::ControlModifier);
    // Releasing K, the delivered key, is what returns the state to Idle; the J release before it
    // was still swallowed, as window.released shows.
    release(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(hooks->capture_state(), WindowHooks::CaptureState::Idle);
    release(Qt::Key_Control);
    EXPECT_EQ(window.pressed, (std::vector<int>{Qt::Key_Control, Qt::Key_J}));
    EXPECT_EQ(window.released, std::vector<int>{Qt::Key_Control});
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(WindowHooksTest, LosingActivationWhileWaitingCancels) {
    start();
    QFocusEvent focus_out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(&window, &focus_out);
    // Focus loss ends the wait by delivering a single Cancel key to the callback.
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].kind, CapturedKey::Kind::Cancel);
    EXPECT_EQ(hooks->capture_state(), WindowHooks::CaptureState::Idle);
}

TEST_F(WindowHooksTest, EndingTheRecordingLetsKeysThrough) {
    start();
    hooks->end_capture();
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(window.pressed, std::vector<int>{Qt::Key_K});
}

TEST_F(WindowHooksTest, ActivationRunsTheCallback) {
    int activations = 0;
    hooks->set_activation_callback([&activations] { ++activations; });
    QFocusEvent focus_in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(&window, &focus_in);
    EXPECT_EQ(activations, 1);
}

TEST_F(WindowHooksTest, ClosingHidesTheWindowAndRunsTheCallback) {
    bool asked = false;
    hooks->set_close_callback([&asked] { asked = true; });
    window.close();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(window.isVisible());
    window.show();  // the native window still exists: closing only hid it
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace quendrel
