/*
 * Starts a Qt GUI application on the offscreen platform and checks that create_global_hotkeys then
 * returns null, so no hotkey facility exists there.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/global_hotkeys.h"

namespace quendrel {
namespace {

TEST(GlobalHotkeysElsewhere, TheFacilityIsAbsentWhenTheDisplayIsNotX11) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "global_hotkeys_absent_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    EXPECT_EQ(create_global_hotkeys([](std::uint32_t, HotkeyState) {}), nullptr);
}

}  // namespace
}  // namespace quendrel
