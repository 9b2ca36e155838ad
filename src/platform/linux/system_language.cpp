/*
 * True only when the system's first preferred interface language is German; an empty list gives
 * false.
 */
#include "platform/system_language.h"

#include <QLocale>

namespace quendrel {

bool system_language_is_german() {
    QStringList languages = QLocale::system().uiLanguages();
    return !languages.isEmpty() && QLocale(languages.first()).language() == QLocale::German;
}

}  // namespace quendrel
