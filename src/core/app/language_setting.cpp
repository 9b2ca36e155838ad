/*
 * Turns the configured language into German or English and makes it the language of the run's
 * texts. The system is asked only for Auto.
 */
#include "app/language_setting.h"

#include "platform/system_language.h"

namespace quendrel {

UiLanguage ui_language_of(Language setting) {
    switch (setting) {
        case Language::De: return UiLanguage::German;
        case Language::En: return UiLanguage::English;
        case Language::Auto: break;
    }
    // Auto, and any value the switch does not name, follows the system language.
    return system_language_is_german() ? UiLanguage::German : UiLanguage::English;
}

void apply_language_setting(const CoreContext& core, Language setting) {
    core.text_language->choose(ui_language_of(setting));
}

}  // namespace quendrel
