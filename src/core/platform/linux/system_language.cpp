#include "platform/system_language.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace quendrel {
namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The session's first user-interface language as the environment names it: LANGUAGE's first entry
// (a list like "de:en"), else the locale for messages.
std::string_view first_ui_language() {
    const std::string_view languages = environment("LANGUAGE");
    if (!languages.empty()) return languages.substr(0, languages.find(':'));
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const std::string_view value = environment(name); !value.empty()) return value;
    }
    return {};
}

// "de", "de_DE", "de-AT", "de_DE.UTF-8" and "de_DE@euro" all name German.
bool names_german(std::string_view locale) {
    const std::string_view language = locale.substr(0, locale.find_first_of("_-.@"));
    return language.size() == 2 && (language[0] | 0x20) == 'd' && (language[1] | 0x20) == 'e';
}

}  // namespace

bool system_language_is_german() { return names_german(first_ui_language()); }

}  // namespace quendrel
