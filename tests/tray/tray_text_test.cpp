/*
 * Checks that escape_menu_label doubles each ampersand, including runs and a trailing one, and
 * leaves text without any unchanged.
 */
#include "tray/tray_text.h"

#include <gtest/gtest.h>

namespace quendrel {
namespace {

TEST(EscapeMenuLabel, DoublesEveryAmpersand) {
    EXPECT_EQ(escape_menu_label("Tom & Jerry"), "Tom && Jerry");
    EXPECT_EQ(escape_menu_label("&&x&"), "&&&&x&&");
    EXPECT_EQ(escape_menu_label("plain"), "plain");
}

}  // namespace
}  // namespace quendrel
