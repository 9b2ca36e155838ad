#pragma once
// A pull reader over a JSON text: the records' reader walks the text value by value and fills its
// records as it goes, so that no tree of the whole text is ever held. Every value, read or skipped, is
// held to the JSON grammar; where the text breaks it, the cursor stops without wording why (a syntax
// error is worded by json_syntax.h, which reads the whole text).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quendrel {

// A reading failure: the reader's text and the byte offset where the problem was found.
struct JsonError {
    std::string message;
    std::size_t offset = 0;
};

using ReadStatus = Status<JsonError>;

// One value as met: a scalar whole, an object or an array by its opening bracket.
struct JsonValue {
    enum class Kind { Null, Boolean, Unsigned, Negative, Float, String, Object, Array };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::uint64_t unsigned_value = 0;
    std::int64_t negative_value = 0;
    double float_value = 0;
    std::string text;         // a string, unescaped
    std::size_t offset = 0;   // an object's or array's opening bracket; just after a scalar's last byte
};

// A member's key, valid until the cursor moves on.
struct JsonKey {
    std::string_view text;
    std::size_t end = 0;  // just after its closing quote
};

class JsonCursor {
public:
    explicit JsonCursor(std::string_view text) : text_(text) {}

    // Reads the next value. Of an object or array only the opening bracket is read: the caller walks its
    // members or elements next.
    ReadStatus read(JsonValue& value);
    // The next member of the object being walked, up to its value; none once its closing brace is read.
    ReadStatus next_member(std::optional<JsonKey>& key);
    // Whether the array being walked has another element; false once its closing bracket is read.
    ReadStatus next_element(bool& more);
    // Reads past the next value however deep it nests, checking it all the same.
    ReadStatus skip();
    // After the text's one value only white space may follow.
    ReadStatus finish();

    // Just past what was read last: after an object's closing brace, where its end is.
    std::size_t offset() const { return at_; }

private:
    ReadStatus scalar(JsonValue* value);
    ReadStatus string(std::string_view& raw, bool& escaped);
    ReadStatus number(JsonValue* value);
    ReadStatus literal(std::string_view word, JsonValue* value);
    ReadStatus fault() const;
    char skip_white_space();

    std::string_view text_;
    std::size_t at_ = 0;
    bool first_ = false;      // the object or array just opened has had no member or element yet
    std::string unescaped_;  // a key or string with escapes, unescaped, until the cursor moves on
};

// " at line L column C" for an offset: lines counted from 1, the column being the number of bytes
// of that line before the offset.
std::string position_text(std::string_view text, std::size_t offset);

}  // namespace quendrel
