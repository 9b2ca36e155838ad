#pragma once
// Switches that only a test build of the program has (the CMake option QUENDREL_TEST_HOOKS), for the
// tests that drive the tray instance on a desktop. QUENDREL_TRAY_DUMP names a file that gets the
// tray's tooltip and menu after every change, so a test can read what the tray shows;
// QUENDREL_BOX_LOG names a file that gets the text of every box before the real box shows (the
// command line then takes the tray instance's boxes for answered ones); QUENDREL_BOX_ANSWER (ok,
// yes, no or cancel) answers every box without showing it, for the few tests that cannot reach a box
// with the keyboard.

#include <memory>

namespace quendrel {

class MessageBoxes;

// In place while it lives, for the tray application's run.
class TestHooks {
public:
    TestHooks();
    ~TestHooks();
    TestHooks(const TestHooks&) = delete;
    TestHooks& operator=(const TestHooks&) = delete;

private:
    std::unique_ptr<MessageBoxes> boxes_;
};

}  // namespace quendrel
