#pragma once
// Qt's own texts (the buttons of boxes, the file and folder choosers) in the language the program
// shows, from the Qt translations installed with the system; they follow the run's language from one
// box or chooser to the next.

#include <memory>

#include "platform/core_context.h"

namespace quendrel {

class QtTranslations {
public:
    // Installed on the running application for as long as this object lives. Without Qt's German
    // translations the choosers stay English, and the boxes name their buttons themselves.
    // `core` outlives this object.
    explicit QtTranslations(const CoreContext& core);
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

private:
    class FollowingTranslator;
    std::unique_ptr<FollowingTranslator> translator_;
};

}  // namespace quendrel
