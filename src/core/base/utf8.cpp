/*
 * Reads UTF-8 one sequence at a time: utf8_sequence_length judges the sequence at a position, and
 * the check, the repair and the decoding all step through the bytes by its answer, moving on by
 * one byte where it answers 0. So each byte at which no well-formed sequence starts becomes one
 * U+FFFD, and decode only ever sees sequences already judged well-formed. A two-byte fragment such
 * as E2 82 at the end gives two replacements, one for each byte.
 */
#include "base/utf8.h"

#include <cstddef>

namespace quendrel {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the well-formed sequence of `length` bytes at `pos`.
char32_t decode(std::string_view bytes, std::size_t pos, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[pos + i]); };
    // The payload mask of the lead byte, indexed by the sequence length; index 0 is never used.
    // Example for E2 82 AC (length 3): E2 & 0F = 2, then (2 << 6) | 02 = 0x82, then (0x82 << 6) |
    // 2C = 0x20AC.
    constexpr unsigned char lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code_point = byte(0) & lead_bits[length];
    for (std::size_t i = 1; i < length; ++i) code_point = (code_point << 6) | (byte(i) & 0x3F);
    return code_point;
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view bytes, std::size_t pos) {
    // pos must be below bytes.size(): the lead byte is read without a check.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[pos + i]); };
    const std::size_t left = bytes.size() - pos;
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is invalid, and this check comes before any byte
    // past the end is read.
    if (left < length) return 0;
    // Only the second byte has a range that can be narrower than 80 to BF; the later bytes need
    // just the continuation bit pattern.
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!is_continuation(byte(i))) return 0;
    return length;
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = utf8_sequence_length(bytes, pos);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = utf8_sequence_length(bytes, pos);
        if (length == 0) {
            // Each replaced byte grows the output by two bytes beyond the reserve, since U+FFFD
            // takes three.
            text += replacement_character;
            ++pos;
        } else {
            text.append(bytes.substr(pos, length));
            pos += length;
        }
    }
    return text;
}

std::u32string utf8_code_points(std::string_view bytes) {
    std::u32string code_points;
    // There are never more code points than bytes, so this reserve always suffices.
    code_points.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = utf8_sequence_length(bytes, pos);
        code_points += length == 0 ? U'\uFFFD' : decode(bytes, pos, length);
        pos += length == 0 ? 1 : length;
    }
    return code_points;
}

}  // namespace quendrel
