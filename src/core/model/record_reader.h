#pragma once
// Reading records straight from a JSON text as nlohmann's SAX parser meets its values, so that no tree
// of the whole text is ever held, with the reader's texts for what does not fit: "missing field `x`",
// "duplicate field `x`", "invalid type: ..., expected ...", "unknown variant ...", each followed by the
// line and column where it was found.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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
    std::string text;        // a string, unescaped
    std::size_t offset = 0;  // an object's or array's opening bracket; just after a scalar's last byte
};

JsonError invalid_type(const JsonValue& value, std::string_view expected);
JsonError invalid_value(const JsonValue& value, std::string_view expected);

// Reads the members of one object or the elements of one array, each value as it comes.
class MembersReader {
public:
    virtual ~MembersReader() = default;
    // Of an object: the next member's key, which ends at `end`, before its value.
    virtual ReadStatus key(std::string_view key, std::size_t end);
    // The next value: a scalar whole...
    virtual ReadStatus scalar(JsonValue& value) = 0;
    // ...or an object or array, which the answered reader reads (none: it is skipped, however deep).
    virtual Result<std::unique_ptr<MembersReader>, JsonError> open(const JsonValue& bracket) = 0;
    // The object or array ends just before `end`.
    virtual ReadStatus close(std::size_t end);
};

using OpenedReader = Result<std::unique_ptr<MembersReader>, JsonError>;

// How one value is read: a scalar at once, an object or an array by the reader made as it opens. A rule
// reads one value, and is made for each.
struct ValueRule {
    std::function<ReadStatus(JsonValue& value)> scalar;
    std::function<OpenedReader(const JsonValue& bracket)> open;
};

// A member of a record.
struct Field {
    std::string_view key;
    bool required;
    ValueRule rule;
};

// A record: an object whose known members are read in file order; unknown ones are skipped, a known one
// given twice or a required one missing is an error. `name` names what was wanted, as in "struct Program".
ValueRule record_rule(std::string_view name, std::vector<Field> fields);

// A whole number up to `max`; `expected` names what was wanted in an error.
ReadStatus read_unsigned(JsonValue& value, std::uint64_t max, std::string_view expected, std::uint64_t& read);
// One of `names`, by its position; `kind_name` names the wanted thing when the value is no string.
ReadStatus read_variant(JsonValue& value, std::span<const std::string_view> names, std::string_view kind_name,
                        std::size_t& index);
// An object or array where a scalar is wanted: the error that names what was wanted.
OpenedReader not_a_scalar(const JsonValue& bracket, std::string_view expected);

ValueRule u32_rule(std::uint32_t& value);
ValueRule string_rule(std::string& value);
ValueRule optional_string_rule(std::optional<std::string>& value);  // null is none

template <class Enum>
ValueRule variant_rule(std::span<const std::string_view> names, std::string_view kind_name, Enum& value) {
    return {[names, kind_name, &value](JsonValue& found) {
                std::size_t index = 0;
                auto status = read_variant(found, names, kind_name, index);
                if (status) value = static_cast<Enum>(index);
                return status;
            },
            [kind_name](const JsonValue& bracket) { return not_a_scalar(bracket, kind_name); }};
}

// A list: each element read with the rule made for it where the list keeps it.
template <class T>
class ListReader final : public MembersReader {
public:
    ListReader(std::vector<T>& list, ValueRule (*element)(T&)) : list_(list), element_(element) { list_.clear(); }
    ReadStatus scalar(JsonValue& value) override { return element_(list_.emplace_back()).scalar(value); }
    OpenedReader open(const JsonValue& bracket) override { return element_(list_.emplace_back()).open(bracket); }
    ReadStatus close(std::size_t) override {
        // A list grows by doubling, and records are kept as long as the program runs: the room it did
        // not fill is given back.
        list_.shrink_to_fit();
        return {};
    }

private:
    std::vector<T>& list_;
    ValueRule (*element_)(T&);
};

// What is not a list where one is wanted.
ReadStatus not_a_list(const JsonValue& value);

template <class T>
ValueRule list_rule(std::vector<T>& list, ValueRule (*element)(T&)) {
    return {not_a_list, [&list, element](const JsonValue& bracket) -> OpenedReader {
                if (bracket.kind != JsonValue::Kind::Array) return OpenedReader::failure(invalid_type(bracket, "a sequence"));
                return std::unique_ptr<MembersReader>(std::make_unique<ListReader<T>>(list, element));
            }};
}

// Reads the text's one value with `rule`. The error is the reader's text with " at line L column C";
// a syntax error anywhere in the text comes before a record's error, as if the whole text had been
// parsed first.
Status<std::string> read_document(std::string_view text, const ValueRule& rule);

// " at line L column C" for an offset: lines counted from 1, the column being the number of bytes
// of that line before the offset.
std::string position_text(std::string_view text, std::size_t offset);

}  // namespace quendrel
