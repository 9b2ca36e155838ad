// Without a graphical user interface the window cannot be built: the user is told so.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "settings_ui/controller_fixture.h"
#include "settings_ui/window_lifetime.h"

namespace quendrel {
namespace {

TEST(WindowUnavailableTest, AWindowThatCannotBeBuiltGivesAnErrorBox) {
    testing::ControllerFixture fixture;
    show_settings_window(fixture.context);
    ASSERT_EQ(fixture.boxes.shown.size(), 1u);
    EXPECT_EQ(fixture.boxes.shown[0].level, BoxLevel::Error);
    EXPECT_FALSE(fixture.boxes.shown[0].had_parent);
    EXPECT_EQ(fixture.boxes.shown[0].text.rfind("Could not open settings window: ", 0), 0u);
    AppStateBorrow app(fixture.context.state);
    EXPECT_FALSE(app->settings_window);
}

}  // namespace
}  // namespace quendrel

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
