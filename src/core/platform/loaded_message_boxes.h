#pragma once
// The boxes of the program users run: the display library's once it is loaded (its toolkit can only
// run then); before that the text goes to stderr, as boxes without a toolkit always do.

#include <string>

#include "platform/core_context.h"
#include "platform/message_boxes.h"

namespace quendrel {

class LoadedMessageBoxes final : public MessageBoxes {
public:
    // Worded in `core`'s language at each box; `core` outlives this object.
    explicit LoadedMessageBoxes(const CoreContext& core) : core_(core) {}

    BoxAnswer show(const BoxParent& parent, BoxLevel level, BoxButtons buttons, const std::string& text) override;
    bool need_display() const override { return true; }

private:
    const CoreContext& core_;
};

}  // namespace quendrel
