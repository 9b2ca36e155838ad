#include "platform/lower_case.h"

#include <locale.h>
#include <wctype.h>

#include "base/utf8.h"

namespace quendrel {
namespace {

// The C library's Unicode case tables, whatever locale the session set. Made once and kept for the
// process's life; without it (no C.UTF-8 locale installed) the program's own "C" locale lowers
// ASCII letters only.
locale_t unicode_locale() {
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

char32_t lower(char32_t code_point, locale_t locale) {
    const auto wide = static_cast<wint_t>(code_point);
    return static_cast<char32_t>(locale == locale_t{} ? ::towlower(wide) : ::towlower_l(wide, locale));
}

}  // namespace

std::u32string unicode_lower(std::string_view text) {
    std::u32string code_points = utf8_code_points(text);
    const locale_t locale = unicode_locale();
    for (char32_t& code_point : code_points) code_point = lower(code_point, locale);
    return code_points;
}

}  // namespace quendrel
