#include <gtest/gtest.h>

#include <QAccessible>

#include "ui/window_test_support.h"

namespace quendrel::test {
namespace {

struct Exposed {
    const char* item;
    QAccessible::Role role;
    const char* name;  // nullptr: not checked
};

void PrintTo(const Exposed& e, std::ostream* os) { *os << e.item; }

class Accessibility : public testing::TestWithParam<Exposed> {};

TEST_P(Accessibility, ExposesTheRoleAndLabelOfEachFrameElement) {
    WindowUnderTest ui;
    ui.window().set_ui_english(true);
    ui.window().set_status_text("Ready");
    ui.settle();
    QAccessibleInterface* exposed = QAccessible::queryAccessibleInterface(ui.item(GetParam().item));
    ASSERT_NE(exposed, nullptr);
    EXPECT_EQ(exposed->role(), GetParam().role);
    if (GetParam().name != nullptr) {
        EXPECT_EQ(exposed->text(QAccessible::Name), GetParam().name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Elements, Accessibility,
    testing::Values(Exposed{"addProgramButton", QAccessible::Button, "Add new program"},
                    Exposed{"helpButton", QAccessible::Button, "Help"},
                    Exposed{"languageSegment1", QAccessible::Button, "DE"},
                    Exposed{"programList", QAccessible::List, nullptr},
                    Exposed{"autostartCheckBox", QAccessible::CheckBox, "Start at login"},
                    Exposed{"sidebarHeader", QAccessible::StaticText, "Programs"},
                    Exposed{"statusMessage", QAccessible::StaticText, "Ready"},
                    Exposed{"welcomeTitle", QAccessible::StaticText, "Welcome to Quendrel"}));

}  // namespace
}  // namespace quendrel::test
