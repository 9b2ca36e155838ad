#include "platform/lower_case.h"

#include <gtest/gtest.h>

namespace quendrel {
namespace {

TEST(UnicodeLower, LowersEveryScriptByTheSimpleCaseMapping) {
    const std::pair<const char*, std::u32string> cases[] = {
        {"Mein SPIEL 2", U"mein spiel 2"},
        {"\u00c4RGER \u00d6L \u00dcBER", U"\u00e4rger \u00f6l \u00fcber"},
        {"\u00c9COLE", U"\u00e9cole"},
        {"\u041f\u0420\u0418\u0412\u0415\u0422", U"\u043f\u0440\u0438\u0432\u0435\u0442"},
        {"\u03a3\u039f\u03a6\u0399\u0391", U"\u03c3\u03bf\u03c6\u03b9\u03b1"},
        {"Stra\u00dfe", U"stra\u00dfe"},  // no lower-case change for sharp s
        {"\U0001F3AE", U"\U0001F3AE"},
        {"", U""},
        {"A\xFF" "B\xC3", U"a\uFFFDb\uFFFD"},  // invalid bytes, one cut short at the end
    };
    for (const auto& [text, lowered] : cases) EXPECT_EQ(unicode_lower(text), lowered) << text;
}

}  // namespace
}  // namespace quendrel
