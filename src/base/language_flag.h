#pragma once
// The process-wide language flag: every bilingual text is chosen by it at the moment it is made.

#include <string>
#include <string_view>

#include "base/ui_language.h"

namespace quendrel {

bool ui_language_english();
void set_ui_language_english(bool english);
UiLanguage ui_language();

// The German or the English text, by the language flag now.
std::string bilingual(std::string_view german, std::string_view english);

}  // namespace quendrel
