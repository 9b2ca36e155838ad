#include "model/record_reader.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <bitset>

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
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

// What was found, as the reader's texts name it.
std::string describe(const JsonNode& node) {
    switch (node.kind) {
        case JsonNode::Kind::Null: return "null";
        case JsonNode::Kind::Boolean: return node.boolean ? "boolean `true`" : "boolean `false`";
        case JsonNode::Kind::Unsigned: return "integer `" + std::to_string(node.unsigned_value) + "`";
        case JsonNode::Kind::Negative: return "integer `" + std::to_string(node.negative_value) + "`";
        case JsonNode::Kind::Float: return "floating point `" + float_text(node.float_value) + "`";
        case JsonNode::Kind::String: return "string " + quoted_for_message(node.text);
        case JsonNode::Kind::Object: return "map";
        case JsonNode::Kind::Array: return "sequence";
        case JsonNode::Kind::TooDeep: break;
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

ReadStatus read_unsigned(const JsonNode& node, std::uint64_t max, std::string_view name, std::uint64_t& value) {
    if (node.kind == JsonNode::Kind::Negative) return ReadStatus::failure(invalid_value(node, name));
    if (node.kind != JsonNode::Kind::Unsigned) return ReadStatus::failure(invalid_type(node, name));
    if (node.unsigned_value > max) return ReadStatus::failure(invalid_value(node, name));
    value = node.unsigned_value;
    return {};
}

}  // namespace

JsonError invalid_type(const JsonNode& node, std::string_view expected) {
    // No record nests that deep: whatever was wanted, such a value is refused for its depth.
    if (node.kind == JsonNode::Kind::TooDeep) return {"recursion limit exceeded", node.begin};
    const bool container = node.kind == JsonNode::Kind::Object || node.kind == JsonNode::Kind::Array;
    return {"invalid type: " + describe(node) + ", expected " + std::string(expected), container ? node.begin : node.end};
}

JsonError invalid_value(const JsonNode& node, std::string_view expected) {
    return {"invalid value: " + describe(node) + ", expected " + std::string(expected), node.end};
}

ReadStatus read_fields(const JsonNode& object, std::string_view record, std::initializer_list<Field> fields) {
    if (object.kind != JsonNode::Kind::Object) return ReadStatus::failure(invalid_type(object, record));
    std::bitset<max_fields> seen;
    for (const JsonMember& member : object.members) {
        std::size_t index = 0;
        for (const Field& field : fields) {
            if (field.key == member.key) {
                if (seen.test(index))
                    return ReadStatus::failure({"duplicate field " + backquoted(field.key), member.key_end});
                seen.set(index);
                if (auto status = field.read(member.value); !status) return status;
            }
            ++index;
        }
    }
    std::size_t index = 0;
    for (const Field& field : fields) {
        if (field.required && !seen.test(index))
            return ReadStatus::failure({"missing field " + backquoted(field.key), object.end});
        ++index;
    }
    return {};
}

ReadStatus read_u32(const JsonNode& node, std::uint32_t& value) {
    std::uint64_t wide = 0;
    if (auto status = read_unsigned(node, std::numeric_limits<std::uint32_t>::max(), "u32", wide); !status)
        return status;
    value = static_cast<std::uint32_t>(wide);
    return {};
}

ReadStatus read_u64(const JsonNode& node, std::uint64_t& value) {
    return read_unsigned(node, std::numeric_limits<std::uint64_t>::max(), "u64", value);
}

ReadStatus read_string(const JsonNode& node, std::string& value) {
    if (node.kind != JsonNode::Kind::String) return ReadStatus::failure(invalid_type(node, "a string"));
    value = node.text;
    return {};
}

ReadStatus read_optional_string(const JsonNode& node, std::optional<std::string>& value) {
    if (node.kind == JsonNode::Kind::Null) {
        value.reset();
        return {};
    }
    std::string text;
    if (auto status = read_string(node, text); !status) return status;
    value = std::move(text);
    return {};
}

ReadStatus read_variant(const JsonNode& node, std::span<const std::string_view> names, std::string_view kind_name,
                        std::size_t& index) {
    if (node.kind != JsonNode::Kind::String) return ReadStatus::failure(invalid_type(node, kind_name));
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == node.text) {
            index = i;
            return {};
        }
    }
    return ReadStatus::failure(
        {"unknown variant " + backquoted(node.text) + ", expected " + one_of(names), node.end});
}

}  // namespace quendrel
