/*
 * Picks the English text only for UiLanguage::English, otherwise the German.
 */
#include "base/ui_language.h"

namespace quendrel {

std::string bilingual(UiLanguage language, std::string_view german, std::string_view english) {
    return std::string(language == UiLanguage::English ? english : german);
}

}  // namespace quendrel
