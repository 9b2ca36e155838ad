#pragma once
// The process-wide language flag: every bilingual text is chosen by it at the moment it is made.

#include <string>
#include <string_view>

namespace quendrel {

bool ui_language_english();
void set_ui_language_english(bool english);

// The German or the English text, by the language flag now.
std::string bilingual(std::string_view german, std::string_view english);

}  // namespace quendrel
