/*
 * Reads typed record fields from a JsonCursor and words every mismatch as a JsonError carrying the
 * offset of the offending value or key. read_document runs a caller's reader over the whole text
 * and turns the first error into a message with its line and column. read_fields walks an object's
 * members once, passing each known key's value to that field's reader and skipping the rest. The
 * scalar readers read one value, check its kind and range, and store it. describe and the quoting
 * helpers spell what was found as the messages name it.
 */
#include "model/record_reader.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <bitset>

#include "model/json_syntax.h"

namespace quendrel {
namespace {

std::string quoted_for_message(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    char escaped[16];
                    std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

std::string float_text(double value) {
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // Fixed notation drops the point of a whole number, so 3.0 gives "3" and then "3.0". A
    // non-finite value keeps its text as to_chars wrote it.
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

// What was found, as the reader's texts name it.
std::string describe(const JsonValue& value) {
    switch (value.kind) {
        case JsonValue::Kind::Null: return "null";
        case JsonValue::Kind::Boolean: return value.boolean ? "boolean `true`" : "boolean `false`";
        case JsonValue::Kind::Unsigned: return "integer `" + std::to_string(value.unsigned_value) + "`";
        case JsonValue::Kind::Negative: return "integer `" + std::to_string(value.negative_value) + "`";
        case JsonValue::Kind::Float: return "floating point `" + float_text(value.float_value) + "`";
        case JsonValue::Kind::String: return "string " + quoted_for_message(value.text);
        case JsonValue::Kind::Object: return "map";
        case JsonValue::Kind::Array: return "sequence";
    }
    return {};
}

// More than any record has.
constexpr std::size_t max_fields = 16;

std::string backquoted(std::string_view text) { return "`" + std::string(text) + "`"; }

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`"
std::string one_of(std::span<const std::string_view> names) {
    if (names.size() == 1) return backquoted(names[0]);
    if (names.size() == 2) return backquoted(names[0]) + " or " + backquoted(names[1]);
    std::string text = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + backquoted(names[i]);
    return text;
}

// A negative integer counts as the wrong value and not the wrong type, as does one above `max`.
// With max at u32's limit, -1 and 4294967296 both give "invalid value: integer ..., expected u32",
// while a string gives "invalid type".
ReadStatus read_unsigned(JsonCursor& cursor, std::uint64_t max, std::string_view name, std::uint64_t& value) {
    JsonValue found;
    if (auto status = cursor.read(found); !status) return status;
    if (found.kind == JsonValue::Kind::Negative) return ReadStatus::failure(invalid_value(found, name));
    if (found.kind != JsonValue::Kind::Unsigned) return ReadStatus::failure(invalid_type(found, name));
    if (found.unsigned_value > max) return ReadStatus::failure(invalid_value(found, name));
    value = found.unsigned_value;
    return {};
}

// The text is moved, not copied, into the record that keeps it.
ReadStatus take_string(JsonValue& found, std::string& value) {
    // `found` is taken by reference and its text moved out, so the caller must not read found.text
    // afterwards.
    if (found.kind != JsonValue::Kind::String) return ReadStatus::failure(invalid_type(found, "a string"));
    value = std::move(found.text);
    return {};
}

// The field of `fields` named `key`, by its position; `fields.size()` when there is none.
std::size_t field_index(std::initializer_list<Field> fields, std::string_view key) {
    std::size_t index = 0;
    for (const Field& field : fields) {
        if (field.key == key) break;
        ++index;
    }
    return index;
}

}  // namespace

Status<std::string> read_document(std::string_view text, const std::function<ReadStatus(JsonCursor&)>& read) {
    JsonCursor cursor(text);
    ReadStatus status = read(cursor);
    if (status) status = cursor.finish();
    if (status) return {};
    // The whole text is checked for syntax only after a failure, so a successful read walks the
    // text once.
    const JsonError error = json_syntax_error(text).value_or(status.error());
    return Status<std::string>::failure(error.message + position_text(text, error.offset));
}

JsonError invalid_type(const JsonValue& value, std::string_view expected) {
    return {"invalid type: " + describe(value) + ", expected " + std::string(expected), value.offset};
}

JsonError invalid_value(const JsonValue& value, std::string_view expected) {
    return {"invalid value: " + describe(value) + ", expected " + std::string(expected), value.offset};
}

ReadStatus read_fields(JsonCursor& cursor, std::string_view record, std::initializer_list<Field> fields) {
    JsonValue found;
    if (auto status = cursor.read(found); !status) return status;
    if (found.kind != JsonValue::Kind::Object) return ReadStatus::failure(invalid_type(found, record));
    // Each field's position in `fields` is one bit, set when its key is met.
    std::bitset<max_fields> seen;
    for (;;) {
        std::optional<JsonKey> key;
        if (auto status = cursor.next_member(key); !status) return status;
        if (!key) break;
        const std::size_t index = field_index(fields, key->text);
        if (index == fields.size()) {
            // Skipping consumes the unknown member's value, so the next next_member starts at the
            // following key.
            if (auto status = cursor.skip(); !status) return status;
            continue;
        }
        const Field& field = fields.begin()[index];
        // The duplicate is caught before its value is read, and the error points just after the
        // repeated key.
        if (seen.test(index)) return ReadStatus::failure({"duplicate field " + backquoted(field.key), key->end});
        seen.set(index);
        if (auto status = field.read(cursor); !status) return status;
    }
    std::size_t index = 0;
    for (const Field& field : fields) {
        // Fields are checked in the order given, so the first missing one in that order is
        // reported, at where the cursor stopped after the object.
        if (field.required && !seen.test(index))
            return ReadStatus::failure({"missing field " + backquoted(field.key), cursor.offset()});
        ++index;
    }
    return {};
}

ReadStatus read_u32(JsonCursor& cursor, std::uint32_t& value) {
    std::uint64_t wide = 0;
    if (auto status = read_unsigned(cursor, std::numeric_limits<std::uint32_t>::max(), "u32", wide); !status)
        return status;
    // The range check above makes this narrowing lossless.
    value = static_cast<std::uint32_t>(wide);
    return {};
}

ReadStatus read_u64(JsonCursor& cursor, std::uint64_t& value) {
    return read_unsigned(cursor, std::numeric_limits<std::uint64_t>::max(), "u64", value);
}

ReadStatus read_string(JsonCursor& cursor, std::string& value) {
    JsonValue found;
    if (auto status = cursor.read(found); !status) return status;
    return take_string(found, value);
}

ReadStatus read_optional_string(JsonCursor& cursor, std::optional<std::string>& value) {
    JsonValue found;
    if (auto status = cursor.read(found); !status) return status;
    if (found.kind == JsonValue::Kind::Null) {
        value.reset();
        return {};
    }
    // Reading into a local string leaves `value` as it was when the found value is no string.
    std::string text;
    if (auto status = take_string(found, text); !status) return status;
    value = std::move(text);
    return {};
}

ReadStatus read_variant(JsonCursor& cursor, std::span<const std::string_view> names, std::string_view kind_name,
                        std::size_t& index) {
    JsonValue found;
    if (auto status = cursor.read(found); !status) return status;
    if (found.kind != JsonValue::Kind::String) return ReadStatus::failure(invalid_type(found, kind_name));
    // Names are compared byte for byte and the first match wins. With names `a` and `b`, "c" gives
    // "unknown variant `c`, expected `a` or `b`", and `index` is left unchanged.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == found.text) {
            index = i;
            return {};
        }
    }
    return ReadStatus::failure(
        {"unknown variant " + backquoted(found.text) + ", expected " + one_of(names), found.offset});
}

}  // namespace quendrel
