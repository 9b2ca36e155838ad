#pragma once
// Qt's own texts (the buttons of boxes, the file and folder choosers) in the language the program
// shows, from the Qt translations installed with the system; they follow the language flag from one
// box or chooser to the next.

#include <memory>

namespace quendrel {

class QtTranslations {
public:
    // Installed on the running application for as long as this object lives. Without Qt's German
    // translations the choosers stay English, and the boxes name their buttons themselves.
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

private:
    class FollowingTranslator;
    std::unique_ptr<FollowingTranslator> translator_;
};

}  // namespace quendrel
