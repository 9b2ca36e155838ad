#pragma once
// Reading records straight from a JSON text, with the reader's texts for what does not fit:
// "missing field `x`", "duplicate field `x`", "invalid type: ..., expected ...", "unknown variant ...".

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/json_cursor.h"

namespace quendrel {

struct Field {
    std::string_view key;
    bool required;
    std::function<ReadStatus(JsonCursor&)> read;
};

// Reads the text's one value with `read`. The error is the reader's text with " at line L column C";
// a syntax error anywhere in the text comes before a record's error, as if the whole text had been
// parsed first.
Status<std::string> read_document(std::string_view text, const std::function<ReadStatus(JsonCursor&)>& read);

// Reads an object's known members in file order; unknown ones are skipped, a known one given twice or a
// required one missing is an error. `record` names what was wanted, as in "struct Program". A record
// has a few fields, read for each of many objects: they are a list on the stack.
ReadStatus read_fields(JsonCursor& cursor, std::string_view record, std::initializer_list<Field> fields);

ReadStatus read_u32(JsonCursor& cursor, std::uint32_t& value);
ReadStatus read_u64(JsonCursor& cursor, std::uint64_t& value);
ReadStatus read_string(JsonCursor& cursor, std::string& value);
ReadStatus read_optional_string(JsonCursor& cursor, std::optional<std::string>& value);  // null is none

// One of `names`, by its position; `kind_name` names the wanted thing when the value is no string.
ReadStatus read_variant(JsonCursor& cursor, std::span<const std::string_view> names, std::string_view kind_name,
                        std::size_t& index);

JsonError invalid_type(const JsonValue& value, std::string_view expected);
JsonError invalid_value(const JsonValue& value, std::string_view expected);

template <class T>
ReadStatus read_list(JsonCursor& cursor, std::vector<T>& list,
                     const std::function<ReadStatus(JsonCursor&, T&)>& read_element) {
    JsonValue found;
    if (auto status = cursor.read(found); !status) return status;
    if (found.kind != JsonValue::Kind::Array) return ReadStatus::failure(invalid_type(found, "a sequence"));
    list.clear();
    for (;;) {
        bool more = false;
        if (auto status = cursor.next_element(more); !status) return status;
        if (!more) break;
        T value{};
        if (auto status = read_element(cursor, value); !status) return status;
        list.push_back(std::move(value));
    }
    // A list grows by doubling, and records are kept as long as the program runs: the room it did not
    // fill is given back.
    list.shrink_to_fit();
    return {};
}

}  // namespace quendrel
