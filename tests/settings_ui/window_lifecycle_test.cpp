// The real settings window on the offscreen platform: built on demand, recording a hotkey by
// pressing it, closing and opening again.

#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QQuickWindow>
#include <QTest>

#include "settings_ui/controller_fixture.h"
#include "settings_ui/window_lifetime.h"
#include "win/settings_window_host.h"

namespace quendrel {
namespace {

using testing::ControllerFixture;
using testing::hotkey_id;

// Drives the real settings window through ControllerFixture's context; each step runs posted work
// because opening, saving and releasing only show their results after it.
class WindowLifecycleTest : public ::testing::Test, public ControllerFixture {
protected:
    // Returns the host that app state holds once the posted opening work has run, so a null result
    // means no window was built.
    std::shared_ptr<SettingsWindowHost> open() {
        show_settings_window(context);
        run_posted_work();
        AppStateBorrow app(context.state);
        return app->settings_window;
    }

    // Looks the set up by id in the first program only; nullopt also comes back when no set has
    // this id.
    std::optional<std::string> hotkey_of(Id set) {
        for (const ConfigSet& s : config().programs[0].sets) {
            if (s.id == set) return s.hotkey;
        }
        return std::nullopt;
    }

    // Selects the Day set and presses Record, as the user does.
    void record_day_hotkey(SettingsWindow& window) {
        // The window is told 2 here, while the saved hotkey is later read from the set with id 4.
        emit window.select_set(2);
        emit window.start_hotkey_capture();
        run_posted_work();
    }
};

TEST_F(WindowLifecycleTest, OpensWithTheFirstProgramAndItsActiveSet) {
    change_records([&](Records& r) { r.state.active[1] = 3; });
    const auto host = open();
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->handle()->isVisible());
    EXPECT_EQ(host->window().program_name(), "Editor");
    EXPECT_EQ(host->window().selected_set_name(), "Night");
    AppStateBorrow app(context.state);
    EXPECT_EQ(app->selected_program, 1u);
    EXPECT_EQ(app->selected_set, 3u);
}

TEST_F(WindowLifecycleTest, AKeyPressedDuringARecordingBecomesTheSetsHotkey) {
    const auto host = open();
    record_day_hotkey(host->window());
    EXPECT_TRUE(host->window().hotkey_recording());
    // While recording, no hotkey is grabbed at all, not even the existing Strg+K, which the checks
    // below find grabbed again once recording ends.
    EXPECT_TRUE(fake_hotkeys->grabbed.empty());

    QTest::keyClick(host->handle(), Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    run_posted_work();

    // The record keeps the German key names, while the status line shows the same keys as
    // Ctrl+Shift+J.
    EXPECT_EQ(hotkey_of(4), "Strg+Umschalt+J");
    EXPECT_FALSE(host->window().hotkey_recording());
    EXPECT_EQ(host->window().status_text(), "Saved hotkey Ctrl+Shift+J for “Day”");
    EXPECT_EQ(host->window().hotkey_keys()->count(), 3);
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id("Strg+Umschalt+J")));
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id("Strg+K")));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WindowLifecycleTest, AnUnsupportedKeyIsReportedOverTheWindow) {
    const auto host = open();
    record_day_hotkey(host->window());
    QTest::keyClick(host->handle(), Qt::Key_Space, Qt::ControlModifier);
    run_posted_work();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // Ctrl+Space yields one box parented to the settings window, and no hotkey is stored for the
    // set.
    EXPECT_TRUE(boxes.shown[0].had_parent);
    EXPECT_EQ(hotkey_of(4), std::nullopt);
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id("Strg+K")));
}

TEST_F(WindowLifecycleTest, ClosingEndsTheRecordingAndTheNextOpeningBuildsAFreshWindow) {
    // A weak_ptr keeps the test from holding the host alive, so expired() shows whether the
    // release happened.
    std::weak_ptr<SettingsWindowHost> first = open();
    SettingsWindow& window = first.lock()->window();
    emit window.show_about();
    record_day_hotkey(window);

    first.lock()->handle()->close();
    run_posted_work();

    // After the close and the posted release, the host is gone and app state forgets the window,
    // the recording and the About state.
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(fake_hotkeys->grabbed.contains(hotkey_id("Strg+K")));
    {
        AppStateBorrow app(context.state);
        EXPECT_FALSE(app->settings_window);
        EXPECT_FALSE(app->hotkey_capture);
        EXPECT_FALSE(app->about_open);
    }

    const auto second = open();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->handle()->isVisible());
    EXPECT_EQ(second->window().selected_set_name(), "Day");
    EXPECT_FALSE(second->window().hotkey_recording());
    EXPECT_FALSE(second->window().about_open());
}

TEST_F(WindowLifecycleTest, AWindowShownAgainBeforeItsReleaseStays) {
    const auto host = open();
    host->handle()->close();
    // Showing again before the posted release has run keeps the closed host, still the one app
    // state names.
    show_settings_window(context);
    run_posted_work();
    AppStateBorrow app(context.state);
    EXPECT_EQ(app->settings_window, host);
    EXPECT_TRUE(host->handle()->isVisible());
}

TEST_F(WindowLifecycleTest, AReleaseThatFindsTheStateBusyComesBack) {
    std::weak_ptr<SettingsWindowHost> host = open();
    host.lock()->handle()->close();
    {
        // The release posted by the close runs while this borrow holds the state, so it cannot
        // finish and the host survives; qWaitFor then spins the event loop until a later attempt
        // frees it.
        AppStateBorrow busy(context.state);
        run_posted_work();
    }
    EXPECT_FALSE(host.expired());
    EXPECT_TRUE(QTest::qWaitFor([&host] { return host.expired(); }));
}

TEST_F(WindowLifecycleTest, OpeningAgainRestoresTheSameWindow) {
    const auto host = open();
    host->handle()->showMinimized();
    EXPECT_EQ(open(), host);
    EXPECT_FALSE(host->handle()->windowStates().testFlag(Qt::WindowMinimized));
    EXPECT_TRUE(host->handle()->isVisible());
}

TEST_F(WindowLifecycleTest, ActivationRefreshesTheWindow) {
    const auto host = open();
    {
        AppStateBorrow app(context.state);
        // The status changes only in app state, so the window shows it only after the focus-in
        // makes it read the state again.
        app->status = AppStatus::success("changed meanwhile");
    }
    QFocusEvent activated(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(host->handle(), &activated);
    run_posted_work();
    EXPECT_EQ(host->window().status_text(), "changed meanwhile");
}

}  // namespace
}  // namespace quendrel
