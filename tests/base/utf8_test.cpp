/*
 * Tests UTF-8 validation, lossy repair and decoding to code points. In each rejected case the
 * lossy text holds one U+FFFD for every byte of the bad sequence. The overlong, surrogate,
 * above-range and cut-short sequences all give one replacement per byte. A leading byte order mark
 * counts as valid and is kept.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace quendrel {
namespace {

TEST(Utf8, ValidityAndReplacement) {
    struct Case {
        std::string bytes;
        bool valid;
        std::string lossy;
    };
    // U+FFFD, the replacement character, as UTF-8 bytes.
    const std::string fffd = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"", true, ""},
        {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x9C\xF0\x9F\x8E\xAE", true, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x9C\xF0\x9F\x8E\xAE"},
        {"a\xFF" "b", false, "a" + fffd + "b"},
        {"\xC0\xAF", false, fffd + fffd},          // overlong "/"
        {"\xED\xA0\x80", false, fffd + fffd + fffd},  // a surrogate
        {"\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"\xE2\x82", false, fffd + fffd},          // cut short
        {"\xEF\xBB\xBF{}", true, "\xEF\xBB\xBF{}"},
    };
    // The raw bytes are streamed on failure so the failing case shows in the test output.
    for (const Case& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
        EXPECT_EQ(lossy_utf8(c.bytes), c.lossy) << c.bytes;
    }
}

TEST(Utf8, CodePoints) {
    EXPECT_EQ(utf8_code_points("a\xC3\xA4\xE2\x80\x9C\xF0\x9F\x8E\xAE"), U"a\u00e4\u201c\U0001F3AE");
    // Decoding replaces as lossy_utf8 does: two code points for the two-byte overlong sequence, b
    // kept, two for the cut-short tail.
    EXPECT_EQ(utf8_code_points("\xC0\xAF" "b\xE2\x82"), U"\uFFFD\uFFFDb\uFFFD\uFFFD");  // as lossy_utf8 replaces
    EXPECT_EQ(utf8_code_points(""), U"");
}

}  // namespace
}  // namespace quendrel
