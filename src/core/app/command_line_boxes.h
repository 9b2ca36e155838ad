#pragma once
// The boxes of a command-line run. Every message also goes to stderr. A box that shows on the display
// needs one that can be reached: the toolkit is started only for the first such box, and an elevated
// run never shows one.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display_library.h"
#include "platform/message_boxes.h"

namespace quendrel {

class CommandLineBoxes {
public:
    // `core` and `boxes` outlive this object.
    CommandLineBoxes(const CoreContext& core, MessageBoxes& boxes, bool headless)
        : core_(core), boxes_(boxes), headless_(headless) {}

    void information(const std::string& text);
    void error(const std::string& text);
    void warnings(const std::vector<std::string>& texts);
    bool ask_yes_no(const std::string& text);
    BoxAnswer ask_yes_no_cancel(const std::string& text);

    // Whether a question can reach the user at all.
    bool can_ask();

private:
    bool shows_real_boxes();
    void prepare(const std::string& text);

    const CoreContext& core_;
    MessageBoxes& boxes_;
    bool headless_;
    std::optional<bool> display_reachable_;  // asked once, when the first box comes
    std::unique_ptr<Toolkit> toolkit_;       // started for the first real box, gone with this object
};

}  // namespace quendrel
