/*
 * Sets the process-wide language flag from the configured language; Auto picks German only when
 * the system language is German, and English otherwise.
 */
#include "app/language_setting.h"

#include "base/language_flag.h"
#include "platform/system_language.h"

namespace quendrel {

void apply_language_setting(Language language) {
    switch (language) {
        case Language::De: set_ui_language_english(false); break;
        case Language::En: set_ui_language_english(true); break;
        case Language::Auto: set_ui_language_english(!system_language_is_german()); break;
    }
}

}  // namespace quendrel
