#pragma once
// The boxes of a command-line run. Every message also goes to stderr. A box needs a display: the
// toolkit is started only for the first box, and an elevated run never shows one.

#include <string>
#include <vector>

#include "platform/message_boxes.h"

namespace quendrel {

class CommandLineBoxes {
public:
    explicit CommandLineBoxes(bool headless) : headless_(headless) {}

    void information(const std::string& text);
    void error(const std::string& text);
    void warnings(const std::vector<std::string>& texts);
    bool ask_yes_no(const std::string& text);
    BoxAnswer ask_yes_no_cancel(const std::string& text);

    // Whether a question can reach the user at all.
    bool can_ask() const;

private:
    bool shows_real_boxes() const;
    void prepare(const std::string& text);
    bool headless_;
};

}  // namespace quendrel
