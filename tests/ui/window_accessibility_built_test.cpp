#include <gtest/gtest.h>

#include <QVersionNumber>
#include <QtGlobal>

#include "win/window_accessibility.h"

namespace quendrel::test {
namespace {

const char* described(WindowAccessibility built) {
    return built == WindowAccessibility::extends_qt_quick ? "Qt Quick's private classes, extended" : "Qt's public interface";
}

// Qt Quick's private accessible classes are extended on the Qt they were written and tested for, 6.4
// (Debian 12), unless the build asked for the public interface; any other Qt gets the window's own
// classes on Qt's public interface, as Qt's private classes may have changed under them.
TEST(WindowAccessibilityBuilt, ExtendsQtQuicksClassesOnlyOnTheQtTheyWereWrittenFor) {
#ifdef QUENDREL_PUBLIC_ACCESSIBILITY_ASKED
    const bool public_asked = true;
#else
    const bool public_asked = false;
#endif
    const QVersionNumber qt = QVersionNumber::fromString(QString::fromLatin1(qVersion()));
    const bool written_for = qt.majorVersion() == 6 && qt.minorVersion() == 4;
    const WindowAccessibility expected =
        written_for && !public_asked ? WindowAccessibility::extends_qt_quick : WindowAccessibility::public_interface;
    EXPECT_EQ(built_window_accessibility(), expected)
        << "Qt " << qVersion() << ": built with " << described(built_window_accessibility()) << ", expected "
        << described(expected);
}

}  // namespace
}  // namespace quendrel::test
