#pragma once
// Turning a JSON tree into records, with the reader's texts for what does not fit:
// "missing field `x`", "duplicate field `x`", "invalid type: ..., expected ...", "unknown variant ...".

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/json_tree.h"

namespace quendrel {

using ReadStatus = Status<JsonError>;

struct Field {
    std::string_view key;
    bool required;
    std::function<ReadStatus(const JsonNode&)> read;
};

// Reads an object's known members in file order; unknown ones are skipped, a known one given twice or a
// required one missing is an error. `record` names what was wanted, as in "struct Program". A record
// has a few fields, read for each of many objects: they are a list on the stack.
ReadStatus read_fields(const JsonNode& object, std::string_view record, std::initializer_list<Field> fields);

ReadStatus read_u32(const JsonNode& node, std::uint32_t& value);
ReadStatus read_u64(const JsonNode& node, std::uint64_t& value);
ReadStatus read_string(const JsonNode& node, std::string& value);
ReadStatus read_optional_string(const JsonNode& node, std::optional<std::string>& value);  // null is none

// One of `names`, by its position; `kind_name` names the wanted thing when the value is no string.
ReadStatus read_variant(const JsonNode& node, std::span<const std::string_view> names, std::string_view kind_name,
                        std::size_t& index);

JsonError invalid_type(const JsonNode& node, std::string_view expected);
JsonError invalid_value(const JsonNode& node, std::string_view expected);

template <class T>
ReadStatus read_list(const JsonNode& node, std::vector<T>& list,
                     const std::function<ReadStatus(const JsonNode&, T&)>& read_element) {
    if (node.kind != JsonNode::Kind::Array) return ReadStatus::failure(invalid_type(node, "a sequence"));
    list.clear();
    for (const JsonNode& element : node.elements) {
        T value{};
        if (auto status = read_element(element, value); !status) return status;
        list.push_back(std::move(value));
    }
    return {};
}

}  // namespace quendrel
