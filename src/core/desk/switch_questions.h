#pragma once
// How the switch desk asks the user. Whoever hands the desk a switch supplies the way: boxes of the
// tray or of the settings window, or the command line's boxes and stderr.

#include <string>
#include <vector>

#include "platform/message_boxes.h"

namespace quendrel {

class SwitchQuestions {
public:
    virtual ~SwitchQuestions() = default;

    // Whether to keep the edits of live files in the active set's files: Yes keeps them, No drops
    // them, anything else stops the switch.
    virtual BoxAnswer ask_about_edits(const std::string& question) = 0;
    // What a switch stopped at the question says: why, when the question could reach nobody.
    virtual std::string cancelled_text() = 0;
    // What opening the session settled, once the records are read and before any question; the
    // report names it as well. Whoever shows it at once says so here.
    virtual void settled(const std::vector<std::string>& texts) { (void)texts; }
};

}  // namespace quendrel
