#pragma once
// The language the program's texts are made in. Every text exists in German and English; the entry
// point settles which one the user reads and hands it to whatever makes a text.

#include <cstdint>
#include <string>
#include <string_view>

namespace quendrel {

enum class UiLanguage : std::uint8_t { German, English };

// The German or the English text.
std::string bilingual(UiLanguage language, std::string_view german, std::string_view english);

}  // namespace quendrel
