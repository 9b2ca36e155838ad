#pragma once
// Switches that only a test build of the program has (the CMake option QUENDREL_TEST_HOOKS), for the
// tests that drive the tray instance on a desktop. QUENDREL_TRAY_DUMP names a file that gets the
// tray's tooltip and menu after every change, so a test can read what the tray shows;
// QUENDREL_BOX_LOG names a file that gets the text of every box before the real box shows;
// QUENDREL_BOX_ANSWER (ok, yes, no or cancel) answers every box without showing it, for the few tests
// that cannot reach a box with the keyboard.

#include <memory>

#include "platform/tray_icon.h"

namespace quendrel {

class MessageBoxes;

// Made for the tray application's run, which takes its boxes and tray observer from here.
class TestHooks {
public:
    // `real_boxes` show the boxes that are not answered here; they outlive the hooks.
    explicit TestHooks(MessageBoxes& real_boxes);
    ~TestHooks();
    TestHooks(const TestHooks&) = delete;
    TestHooks& operator=(const TestHooks&) = delete;

    // The boxes the tray application is to show: answered or logged ones, or the real ones.
    MessageBoxes& boxes() { return boxes_ ? *boxes_ : real_boxes_; }
    // What the tray icon is to tell its changes to: the tray dump's writer, or nobody.
    const TrayObserver& tray_observer() const { return tray_observer_; }

private:
    MessageBoxes& real_boxes_;
    std::unique_ptr<MessageBoxes> boxes_;
    TrayObserver tray_observer_;
};

}  // namespace quendrel
