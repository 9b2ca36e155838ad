#pragma once
// A stand-in for the real boxes in tests: records every box and answers from a script.

#include <deque>
#include <string>
#include <vector>

#include "platform/message_boxes.h"

namespace quendrel {

class ScriptedMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        BoxLevel level;
        BoxButtons buttons;
        std::string text;
        bool had_parent;
    };

    // Answers given in order; when the script runs out a box is answered as if it were closed.
    void answer_next(BoxAnswer answer) { script_.push_back(answer); }

    BoxAnswer show(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) override {
        shown.push_back({level, buttons, text, !parent.none()});
        if (script_.empty()) return closed_answer(buttons);
        BoxAnswer answer = script_.front();
        script_.pop_front();
        return answer;
    }

    std::vector<Shown> shown;

private:
    std::deque<BoxAnswer> script_;
};

}  // namespace quendrel
