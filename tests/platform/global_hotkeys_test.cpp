#include "platform/global_hotkeys.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

#include "platform/hotkey_keys.h"
#include "x_session.h"

// Xlib last: its macros clash with names in Qt's headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace quendrel {
namespace {

using testing::XSession;

struct Event {
    std::uint32_t id;
    HotkeyState state;
    bool operator==(const Event&) const = default;
};

class GlobalHotkeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        session = new XSession;
        if (!session->available()) return;
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "global_hotkeys_test";
        static char* argv[] = {name, nullptr};
        app = new QGuiApplication(argc, argv);
    }

    // The application goes before its display, and the server must not outlive the test.
    static void TearDownTestSuite() {
        delete app;
        delete session;
    }

    void SetUp() override {
        if (!session->available()) GTEST_SKIP() << "Xvfb cannot run here, so there is no X display to test on";
        hotkeys = create_global_hotkeys([this](std::uint32_t id, HotkeyState state) { events.push_back({id, state}); });
        ASSERT_NE(hotkeys, nullptr);
    }

    // Sends keys as a user would, then waits until `count` events arrived in all. The server keeps the
    // order, so keys that must report nothing are shown to do so by keys typed after them.
    void type(const std::string& keys, std::size_t count) {
        ASSERT_EQ(session->run({"xdotool", "key", "--clearmodifiers", keys}), 0);
        if (count > 0) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return events.size() >= count; }, 10000)) << keys;
        }
    }

    // Whether NumLock is on now, as the server sees it.
    bool num_lock_on() {
        Display* display = XOpenDisplay(session->display().c_str());
        Window root_return, child_return;
        int x, y, wx, wy;
        unsigned mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root_return, &child_return, &x, &y, &wx, &wy, &mask);
        XCloseDisplay(display);
        return (mask & Mod2Mask) != 0;
    }

    static inline XSession* session = nullptr;
    static inline QGuiApplication* app = nullptr;
    std::unique_ptr<GlobalHotkeys> hotkeys;
    std::vector<Event> events;
};

const HotkeyCombination ctrl_alt_k{7, {true, true, false, false}, hotkey_key_named("k")};

TEST_F(GlobalHotkeysTest, AGrabReportsOnePressAndReleaseWhateverNumLockSays) {
    ASSERT_TRUE(hotkeys->grab(ctrl_alt_k));
    for (bool num_lock : {false, true}) {
        if (num_lock_on() != num_lock) {
            ASSERT_EQ(session->run({"xdotool", "key", "Num_Lock"}), 0);
        }
        ASSERT_EQ(num_lock_on(), num_lock);
        events.clear();
        type("ctrl+alt+k", 2);
        EXPECT_EQ(events, (std::vector<Event>{{7, HotkeyState::Pressed}, {7, HotkeyState::Released}})) << num_lock;
    }
}

TEST_F(GlobalHotkeysTest, EachCombinationReportsItsOwnIdAndOtherModifiersReportNothing) {
    const HotkeyCombination shift_win_f5{9, {false, false, true, true}, hotkey_key_named("f5")};
    const HotkeyCombination ctrl_keypad_3{11, {true, false, false, false}, hotkey_key_named("num3")};
    ASSERT_TRUE(hotkeys->grab(ctrl_alt_k));
    ASSERT_TRUE(hotkeys->grab(shift_win_f5));
    ASSERT_TRUE(hotkeys->grab(ctrl_keypad_3));
    type("ctrl+k", 0);  // not grabbed: no event
    type("super+shift+F5", 2);
    type("ctrl+KP_3", 4);
    EXPECT_EQ(events, (std::vector<Event>{{9, HotkeyState::Pressed},
                                          {9, HotkeyState::Released},
                                          {11, HotkeyState::Pressed},
                                          {11, HotkeyState::Released}}));
}

TEST_F(GlobalHotkeysTest, AReleasedCombinationIsNoLongerReported) {
    ASSERT_TRUE(hotkeys->grab(ctrl_alt_k));
    ASSERT_TRUE(hotkeys->release(7));
    EXPECT_FALSE(hotkeys->release(7));
    const HotkeyCombination marker{8, {true, true, false, false}, hotkey_key_named("m")};
    ASSERT_TRUE(hotkeys->grab(marker));
    type("ctrl+alt+k", 0);
    type("ctrl+alt+m", 2);
    EXPECT_EQ(events, (std::vector<Event>{{8, HotkeyState::Pressed}, {8, HotkeyState::Released}}));
}

TEST_F(GlobalHotkeysTest, ACombinationAnotherClientHoldsFailsAndLeavesNothingGrabbed) {
    Display* other = XOpenDisplay(session->display().c_str());
    ASSERT_NE(other, nullptr);
    KeyCode k = XKeysymToKeycode(other, XK_k);
    // The other client holds only the NumLock variant: the whole combination must fail.
    XGrabKey(other, k, ControlMask | Mod1Mask | Mod2Mask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    EXPECT_FALSE(hotkeys->grab(ctrl_alt_k));
    EXPECT_FALSE(hotkeys->release(7));
    XCloseDisplay(other);
    EXPECT_TRUE(hotkeys->grab(ctrl_alt_k));  // free again once the other client is gone
}

TEST_F(GlobalHotkeysTest, TheSameIdOrAnUnknownKeyCannotBeGrabbed) {
    ASSERT_TRUE(hotkeys->grab(ctrl_alt_k));
    EXPECT_FALSE(hotkeys->grab({7, {true, false, false, false}, hotkey_key_named("j")}));
    EXPECT_FALSE(hotkeys->grab({12, {true, false, false, false}, hotkey_key_named("esc")}));  // no hotkey key
}

}  // namespace
}  // namespace quendrel
