#pragma once
// The boxes of the program users run: the display library's once it is loaded (its toolkit can only
// run then); before that the text goes to stderr, as boxes without a toolkit always do.

#include <string>

#include "platform/core_context.h"
#include "platform/display_library.h"
#include "platform/message_boxes.h"

namespace quendrel {

class LoadedMessageBoxes final : public MessageBoxes {
public:
    // Worded in `core`'s language at each box; `core` and `display` outlive this object.
    LoadedMessageBoxes(const CoreContext& core, LoadedDisplay& display) : core_(core), display_(display) {}

    BoxAnswer show(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) override;
    LoadedDisplay* display() override { return &display_; }

private:
    const CoreContext& core_;
    LoadedDisplay& display_;
};

}  // namespace quendrel
