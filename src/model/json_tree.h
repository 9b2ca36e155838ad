#pragma once
// A JSON text read into a tree that keeps what the records' reader needs and nlohmann's own values
// drop: every member of an object, duplicates included, in file order, and where each value lies.

#include <cstddef>
#include <cstdint>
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

struct JsonMember;

struct JsonNode {
    // TooDeep stands for an object or array nested deeper than any record goes: its content is skipped
    // unread, and a reader that wants the value finds it refused.
    enum class Kind { Null, Boolean, Unsigned, Negative, Float, String, Object, Array, TooDeep };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::uint64_t unsigned_value = 0;
    std::int64_t negative_value = 0;
    double float_value = 0;
    std::string text;
    std::vector<JsonMember> members;  // objects
    std::vector<JsonNode> elements;   // arrays
    std::size_t begin = 0;            // offset of an object's or array's opening bracket; a scalar's end
    std::size_t end = 0;              // offset just after the value's last byte
};

struct JsonMember {
    std::string key;
    std::size_t key_end = 0;  // offset just after the key's closing quote
    JsonNode value;
};

Result<JsonNode, JsonError> parse_json_tree(std::string_view text);

// " at line L column C" for an offset: lines counted from 1, the column being the number of bytes
// of that line before the offset.
std::string position_text(std::string_view text, std::size_t offset);

}  // namespace quendrel
