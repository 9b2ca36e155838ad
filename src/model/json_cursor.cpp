#include "model/json_cursor.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <nlohmann/json.hpp>

#include "base/utf8.h"

namespace quendrel {
namespace {

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The UTF-16 code unit of the "\uXXXX" at `at`; -1 when there is none.
long code_unit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    long unit = 0;
    for (std::size_t i = 2; i < 6; ++i) {
        const int digit = hex_digit(text[at + i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// The length of the escape at `at` (its backslash) and the code point it stands for; 0 when it is none.
// A surrogate counts only as the first half of a pair.
std::size_t escape_length(std::string_view text, std::size_t at, char32_t& code_point) {
    constexpr std::string_view escaped = "\"\\/bfnrt";
    constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
    if (at + 1 >= text.size()) return 0;
    if (const std::size_t i = escaped.find(text[at + 1]); i != std::string_view::npos) {
        code_point = static_cast<unsigned char>(meant[i]);
        return 2;
    }
    const long unit = code_unit(text, at);
    if (unit < 0 || (unit >= 0xdc00 && unit <= 0xdfff)) return 0;
    if (unit < 0xd800 || unit > 0xdbff) {
        code_point = static_cast<char32_t>(unit);
        return 6;
    }
    const long low = code_unit(text, at + 6);
    if (low < 0xdc00 || low > 0xdfff) return 0;
    code_point = static_cast<char32_t>(0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
    return 12;
}

void append_utf8(char32_t code_point, std::string& out) {
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (code_point < 0x80) {
        out += byte(code_point);
    } else if (code_point < 0x800) {
        out += byte(0xc0 | (code_point >> 6));
        out += byte(0x80 | (code_point & 0x3f));
    } else if (code_point < 0x10000) {
        out += byte(0xe0 | (code_point >> 12));
        out += byte(0x80 | ((code_point >> 6) & 0x3f));
        out += byte(0x80 | (code_point & 0x3f));
    } else {
        out += byte(0xf0 | (code_point >> 18));
        out += byte(0x80 | ((code_point >> 12) & 0x3f));
        out += byte(0x80 | ((code_point >> 6) & 0x3f));
        out += byte(0x80 | (code_point & 0x3f));
    }
}

// A string's content as checked by the cursor, escapes turned into what they stand for.
void unescape(std::string_view raw, std::string& out) {
    out.clear();
    out.reserve(raw.size());
    std::size_t at = 0;
    while (at < raw.size()) {
        const std::size_t backslash = std::min(raw.find('\\', at), raw.size());
        out.append(raw.substr(at, backslash - at));
        if (backslash == raw.size()) break;
        char32_t code_point = 0;
        at = backslash + escape_length(raw, backslash, code_point);
        append_utf8(code_point, out);
    }
}

// An integer as nlohmann reads it: what fits in 64 bits, "-0" being the integer 0; false for the rest,
// which is read as a floating point number.
bool read_integer(std::string_view digits, bool negative, JsonValue* value) {
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    constexpr std::uint64_t negative_max = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    for (const char c : digits) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (max - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    if (negative && magnitude > negative_max) return false;
    if (value == nullptr) return true;
    if (negative && magnitude != 0) {
        value->kind = JsonValue::Kind::Negative;
        value->negative_value = magnitude == negative_max ? std::numeric_limits<std::int64_t>::min()
                                                          : -static_cast<std::int64_t>(magnitude);
    } else {
        value->kind = JsonValue::Kind::Unsigned;
        value->unsigned_value = magnitude;
    }
    return true;
}

}  // namespace

ReadStatus JsonCursor::read(JsonValue& value) {
    const char c = skip_white_space();
    if (c != '{' && c != '[') return scalar(&value);
    value.kind = c == '{' ? JsonValue::Kind::Object : JsonValue::Kind::Array;
    value.offset = at_++;
    first_ = true;
    return {};
}

ReadStatus JsonCursor::next_member(std::optional<JsonKey>& key) {
    char c = skip_white_space();
    const bool first = std::exchange(first_, false);
    if (c == '}') {
        ++at_;
        key.reset();
        return {};
    }
    if (!first) {
        if (c != ',') return fault();
        ++at_;
        c = skip_white_space();
    }
    if (c != '"') return fault();
    std::string_view raw;
    bool escaped = false;
    if (auto status = string(raw, escaped); !status) return status;
    const std::size_t key_end = at_;
    if (escaped) {
        unescape(raw, unescaped_);
        raw = unescaped_;
    }
    if (skip_white_space() != ':') return fault();
    ++at_;
    key = JsonKey{raw, key_end};
    return {};
}

ReadStatus JsonCursor::next_element(bool& more) {
    const char c = skip_white_space();
    const bool first = std::exchange(first_, false);
    more = c != ']';
    if (!more) {
        ++at_;
        return {};
    }
    if (first) return {};
    if (c != ',') return fault();
    ++at_;
    return {};
}

// Without a stack of calls, so that no nesting is too deep to skip.
ReadStatus JsonCursor::skip() {
    std::vector<bool> open;  // per level: an object (or an array)
    do {
        const char c = skip_white_space();
        if (c == '{' || c == '[') {
            open.push_back(c == '{');
            ++at_;
            first_ = true;
        } else if (auto status = scalar(nullptr); !status) {
            return status;
        }
        // Up to the next member or element, closing every level that ends here.
        while (!open.empty()) {
            bool more = false;
            std::optional<JsonKey> key;
            if (auto status = open.back() ? next_member(key) : next_element(more); !status) return status;
            if (more || key) break;
            open.pop_back();
        }
    } while (!open.empty());
    return {};
}

// nlohmann takes a NUL byte for the end of the text, so that what follows one is never read (a file
// cut short by a crash may end in zeros).
ReadStatus JsonCursor::finish() {
    return skip_white_space() == '\0' ? ReadStatus{} : fault();
}

ReadStatus JsonCursor::scalar(JsonValue* value) {
    const char c = at_ < text_.size() ? text_[at_] : '\0';
    if (c == 't') return literal("true", value);
    if (c == 'f') return literal("false", value);
    if (c == 'n') return literal("null", value);
    if (c == '-' || is_digit(c)) return number(value);
    if (c != '"') return fault();
    std::string_view raw;
    bool escaped = false;
    if (auto status = string(raw, escaped); !status) return status;
    if (value == nullptr) return {};
    value->kind = JsonValue::Kind::String;
    value->offset = at_;
    if (escaped) {
        unescape(raw, unescaped_);
        raw = unescaped_;
    }
    // Built at its exact size: assigned to an empty string, a text of 16 to 30 bytes would take room
    // for 30, and the records keep thousands of them.
    value->text = std::string(raw);
    return {};
}

// From the opening quote; `raw` is what stands between the quotes.
ReadStatus JsonCursor::string(std::string_view& raw, bool& escaped) {
    const std::size_t start = ++at_;
    escaped = false;
    while (at_ < text_.size()) {
        const auto c = static_cast<unsigned char>(text_[at_]);
        if (c == '"') {
            raw = text_.substr(start, at_++ - start);
            return {};
        }
        if (c == '\\') {
            char32_t code_point = 0;
            const std::size_t length = escape_length(text_, at_, code_point);
            if (length == 0) return fault();
            at_ += length;
            escaped = true;
        } else if (c >= 0x80) {
            const std::size_t length = utf8_sequence_length(text_, at_);
            if (length == 0) return fault();
            at_ += length;
        } else if (c >= 0x20) {
            ++at_;
        } else {
            return fault();
        }
    }
    return fault();
}

ReadStatus JsonCursor::number(JsonValue* value) {
    const std::size_t start = at_;
    const bool negative = text_[at_] == '-';
    if (negative) ++at_;
    const auto digits = [this] {
        const std::size_t from = at_;
        while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
        return at_ - from;
    };
    const auto next_is = [this](std::string_view any_of) {
        return at_ < text_.size() && any_of.find(text_[at_]) != std::string_view::npos;
    };
    if (next_is("0"))
        ++at_;
    else if (digits() == 0)
        return fault();
    bool integral = true;
    if (next_is(".")) {
        ++at_;
        integral = false;
        if (digits() == 0) return fault();
    }
    if (next_is("eE")) {
        ++at_;
        integral = false;
        if (next_is("+-")) ++at_;
        if (digits() == 0) return fault();
    }
    if (value != nullptr) value->offset = at_;
    const std::string_view token = text_.substr(start, at_ - start);
    if (integral && read_integer(token.substr(negative ? 1 : 0), negative, value)) return {};
    // The rest exactly as nlohmann reads it, which refuses what a double cannot hold.
    const auto number = nlohmann::json::parse(token.begin(), token.end(), nullptr, false);
    if (!number.is_number_float()) return fault();
    if (value != nullptr) {
        value->kind = JsonValue::Kind::Float;
        value->float_value = number.get<double>();
    }
    return {};
}

ReadStatus JsonCursor::literal(std::string_view word, JsonValue* value) {
    if (text_.substr(at_, word.size()) != word) return fault();
    at_ += word.size();
    if (value == nullptr) return {};
    value->kind = word == "null" ? JsonValue::Kind::Null : JsonValue::Kind::Boolean;
    value->boolean = word == "true";
    value->offset = at_;
    return {};
}

// Only reached where the text is no JSON, which json_syntax_error words; this text is never shown
// unless the two disagree.
ReadStatus JsonCursor::fault() const { return ReadStatus::failure({"syntax error", at_}); }

// The next byte that is not white space; '\0' at the end.
char JsonCursor::skip_white_space() {
    while (at_ < text_.size() && is_white_space(text_[at_])) ++at_;
    return at_ < text_.size() ? text_[at_] : '\0';
}

std::string position_text(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return " at line " + std::to_string(line) + " column " + std::to_string(offset - line_start);
}

}  // namespace quendrel
