#pragma once
// States for assistive technology that the toolkit's own bridge leaves out.

#include <memory>

namespace quendrel {

// Qt 6.4's AT-SPI bridge reports no orientation and never says that an element can be checked. While
// this object lives (and from the moment assistive technology connects), a list, a scroll bar or a
// slider says whether it runs vertically or horizontally, and a check box or radio button that it is
// checkable; every other answer stays the bridge's own. It stands in front of the bridge by the
// names Qt gives it: where those are not relied on (platform/linux/qt_names.h) it does nothing.
class AccessibilityStates {
public:
    AccessibilityStates();
    ~AccessibilityStates();
    AccessibilityStates(const AccessibilityStates&) = delete;
    AccessibilityStates& operator=(const AccessibilityStates&) = delete;

    class Watch;

private:
    std::unique_ptr<Watch> watch_;
};

}  // namespace quendrel
