#pragma once
// What a command on an original says when the original it was given is no longer there.

#include <string>

#include "base/ui_language.h"

namespace quendrel {

inline std::string entry_not_found_text(UiLanguage language) {
    return bilingual(language, "Eintrag nicht gefunden.", "Entry not found.");
}

}  // namespace quendrel
