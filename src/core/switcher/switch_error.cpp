#include "switcher/switch_error.h"

#include "base/ui_language.h"
#include "paths/io_error.h"

namespace quendrel {

SwitchError switch_error_for(UiLanguage language, const std::filesystem::path& path, IoError error) {
    return SwitchError{path.string() + ": " + io_error_text(language, error), is_access_denied(error)};
}

std::string switch_busy_text(UiLanguage language) {
    return bilingual(language, "Ein anderer Wechsel l\u00e4uft noch.", "Another switch is still running.");
}

}  // namespace quendrel
