/*
 * Reads records straight from JSON text through nlohmann's SAX parser. A counting iterator feeds
 * the lexer and tracks how many bytes it has read, which gives every event its position.
 * RecordEvents hands each value to the innermost open MembersReader, or to the document's rule at
 * the top. Each opened object or array pushes the reader its rule makes, and the matching close
 * pops it. Rules are built from record_rule, list_rule and the scalar rules. Messages follow the
 * fixed wording the header lists, and read_document appends line and column, preferring a syntax
 * error to a record error.
 */
#include "model/record_reader.h"

#include <bitset>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

namespace quendrel {
namespace {

using json = nlohmann::json;

// Escapes quotes, backslashes and control bytes so that a found string stays on one line of a
// message. Other bytes, UTF-8 included, are copied as they are.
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
    // Without a precision, fixed gives the shortest digits that read back to the same double. 400
    // bytes hold the longest of these, which run a little over 320 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // 3.0 comes out as "3" and becomes "3.0", while 2.5 stays "2.5". Non-finite values get no
    // ".0".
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

std::string backquoted(std::string_view text) { return "`" + std::string(text) + "`"; }

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`"
std::string one_of(std::span<const std::string_view> names) {
    if (names.size() == 1) return backquoted(names[0]);
    if (names.size() == 2) return backquoted(names[0]) + " or " + backquoted(names[1]);
    std::string text = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + backquoted(names[i]);
    return text;
}

// The text is moved, not copied, into the record that keeps it.
ReadStatus take_string(JsonValue& found, std::string& value) {
    // On a non-string, `value` is left as it was.
    if (found.kind != JsonValue::Kind::String) return ReadStatus::failure(invalid_type(found, "a string"));
    value = std::move(found.text);
    return {};
}

JsonValue value_of(JsonValue::Kind kind) {
    JsonValue value;
    value.kind = kind;
    return value;
}

// More than any record has.
constexpr std::size_t max_fields = 16;

class RecordReader final : public MembersReader {
public:
    explicit RecordReader(std::vector<Field> fields) : fields_(std::move(fields)) {}

    ReadStatus key(std::string_view key, std::size_t end) override {
        // A linear search among at most max_fields fields. For an unknown key current_ ends at
        // fields_.size(), which makes scalar and open below skip its value.
        current_ = 0;
        while (current_ < fields_.size() && fields_[current_].key != key) ++current_;
        if (current_ == fields_.size()) return {};  // unknown: its value is skipped
        // seen_ is indexed by field position, so a record may have at most max_fields fields. The
        // repeated key is reported where it ends.
        if (seen_.test(current_))
            return ReadStatus::failure({"duplicate field " + backquoted(fields_[current_].key), end});
        seen_.set(current_);
        return {};
    }

    ReadStatus scalar(JsonValue& value) override {
        return current_ < fields_.size() ? fields_[current_].rule.scalar(value) : ReadStatus{};
    }

    OpenedReader open(const JsonValue& bracket) override {
        // No reader means skip: RecordEvents then ignores the member's whole value, however deep
        // it is.
        if (current_ == fields_.size()) return std::unique_ptr<MembersReader>();
        return fields_[current_].rule.open(bracket);
    }

    ReadStatus close(std::size_t end) override {
        // Required fields are checked only when the object closes, in field order. With two
        // missing, the one declared first is reported, at the position after the closing brace.
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (fields_[i].required && !seen_.test(i))
                return ReadStatus::failure({"missing field " + backquoted(fields_[i].key), end});
        }
        return {};
    }

private:
    std::vector<Field> fields_;
    std::bitset<max_fields> seen_;
    std::size_t current_ = 0;
};

// Walks the text for nlohmann's lexer and counts how far it has read: what the SAX events do not say.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, std::size_t* consumed, const char* begin)
        : at_(at), consumed_(consumed), begin_(begin) {}
    reference operator*() const { return *at_; }
    // Each step updates the shared count. When the parser calls back, consumed_ is the number of
    // bytes the lexer has taken, including a byte it read ahead.
    CountingIterator& operator++() {
        ++at_;
        *consumed_ = static_cast<std::size_t>(at_ - begin_);
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    // Only positions compare; both ends share the count and the start.
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_;
    std::size_t* consumed_;
    const char* begin_;
};

// nlohmann's message without its "[json.exception...] parse error at line L, column C: " head.
std::string syntax_message(const nlohmann::detail::exception& error) {
    const std::string what = error.what();
    const std::size_t column = what.find("column ");
    // The ": " is searched for after "column ", so a colon earlier in the head is passed over. If
    // neither is found, the whole text is kept.
    const std::size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

// Hands each value to the reader of the object or array it stands in, the outermost to the document's
// rule. The first record error is kept and the rest of the text only checked, so that a syntax error
// further on is still the one given.
class RecordEvents final : public nlohmann::json_sax<json> {
public:
    RecordEvents(std::string_view text, const ValueRule& rule) : text_(text), rule_(rule) {}

    std::size_t* consumed() { return &consumed_; }
    const std::optional<JsonError>& record_error() const { return record_error_; }
    const std::optional<JsonError>& syntax_error() const { return syntax_error_; }

    // A default JsonValue is of kind Null.
    bool null() override { return scalar({}, consumed_); }
    bool boolean(bool value) override {
        JsonValue found = value_of(JsonValue::Kind::Boolean);
        found.boolean = value;
        return scalar(std::move(found), consumed_);
    }
    // "-0" is the integer 0.
    bool number_integer(number_integer_t value) override {
        if (value >= 0) return number_unsigned(static_cast<number_unsigned_t>(value));
        JsonValue found = value_of(JsonValue::Kind::Negative);
        found.negative_value = value;
        // Numbers use number_end, because the lexer must read one byte past a number to see that
        // it ended. Strings, literals and brackets end on their own last byte.
        return scalar(std::move(found), number_end());
    }
    bool number_unsigned(number_unsigned_t value) override {
        JsonValue found = value_of(JsonValue::Kind::Unsigned);
        found.unsigned_value = value;
        return scalar(std::move(found), number_end());
    }
    bool number_float(number_float_t value, const string_t&) override {
        JsonValue found = value_of(JsonValue::Kind::Float);
        found.float_value = value;
        return scalar(std::move(found), number_end());
    }
    bool string(string_t& value) override {
        JsonValue found = value_of(JsonValue::Kind::String);
        // Copied at its exact size: the lexer's own text keeps the room of the longest string so far,
        // and the records keep thousands of them.
        if (reading()) found.text = std::string(value);
        return scalar(std::move(found), consumed_);
    }
    bool binary(binary_t&) override { return false; }  // never produced by JSON text
    bool start_object(std::size_t) override { return open(JsonValue::Kind::Object); }
    bool start_array(std::size_t) override { return open(JsonValue::Kind::Array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& key) override {
        // While reading, open_ is never empty here: the object that holds this key was opened
        // while reading and its reader pushed.
        if (reading()) keep(open_.back()->key(key, consumed_));
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        // Kept apart from any record error so that read_document can prefer it. Returning false
        // stops the parse.
        syntax_error_ = JsonError{syntax_message(error), consumed_};
        return false;
    }

private:
    // After the first record error nothing is handed to readers any more, but the parse goes on.
    bool reading() const { return !record_error_ && skipped_depth_ == 0; }

    void keep(const ReadStatus& status) {
        if (!status) record_error_ = status.error();
    }

    // A number ends in a digit; the lexer has read the byte after it, unless the text ended there.
    std::size_t number_end() const {
        // For `[12]` the lexer has read `]` when 12 is reported: consumed_ is 4, text_[3] is no
        // digit, so the number ends at 3, just after the 2. For a text that is just `12`,
        // consumed_ stays 2.
        const bool read_past = consumed_ > 0 && (text_[consumed_ - 1] < '0' || text_[consumed_ - 1] > '9');
        return read_past ? consumed_ - 1 : consumed_;
    }

    bool scalar(JsonValue found, std::size_t end) {
        // True is returned even when nothing is read, so the parser carries on to find any later
        // syntax error.
        if (!reading()) return true;
        found.offset = end;
        keep(open_.empty() ? rule_.scalar(found) : open_.back()->scalar(found));
        return true;
    }

    bool open(JsonValue::Kind kind) {
        if (!reading()) {
            // While skipping, each nested bracket deepens the skip. After an error depth is no
            // longer counted, since close only needs to know about the error.
            skipped_depth_ += record_error_ ? 0 : 1;
            return true;
        }
        JsonValue bracket = value_of(kind);
        // The bracket is the last byte read, so it sits one before the count.
        bracket.offset = consumed_ - 1;
        auto reader = open_.empty() ? rule_.open(bracket) : open_.back()->open(bracket);
        // Three outcomes: an error to keep, a reader to push, or no reader, which starts skipping
        // this value at depth 1.
        if (!reader) {
            record_error_ = reader.error();
        } else if (reader.value()) {
            open_.push_back(std::move(reader.value()));
        } else {
            skipped_depth_ = 1;
        }
        return true;
    }

    bool close() {
        // After a record error, open_ is no longer kept in step with the brackets; it is left as
        // it stands.
        if (record_error_) return true;
        if (skipped_depth_ > 0) {
            --skipped_depth_;
            return true;
        }
        // The reader closes with the offset just after the bracket and is then dropped, so its
        // close checks run once per object or array.
        keep(open_.back()->close(consumed_));
        open_.pop_back();
        return true;
    }

    // Only number_end reads the text, which must outlive the events.
    std::string_view text_;
    const ValueRule& rule_;
    std::size_t consumed_ = 0;
    std::vector<std::unique_ptr<MembersReader>> open_;  // the objects and arrays read, the innermost last
    std::size_t skipped_depth_ = 0;                     // how deep the value being skipped is open
    std::optional<JsonError> record_error_;
    std::optional<JsonError> syntax_error_;
};

}  // namespace

// By default every key is accepted and every close succeeds; a list needs neither.
ReadStatus MembersReader::key(std::string_view, std::size_t) { return {}; }
ReadStatus MembersReader::close(std::size_t) { return {}; }

JsonError invalid_type(const JsonValue& value, std::string_view expected) {
    // For example "invalid type: string \"x\", expected u32", at the value's offset.
    return {"invalid type: " + describe(value) + ", expected " + std::string(expected), value.offset};
}

JsonError invalid_value(const JsonValue& value, std::string_view expected) {
    return {"invalid value: " + describe(value) + ", expected " + std::string(expected), value.offset};
}

OpenedReader not_a_scalar(const JsonValue& bracket, std::string_view expected) {
    return OpenedReader::failure(invalid_type(bracket, expected));
}

ReadStatus not_a_list(const JsonValue& value) { return ReadStatus::failure(invalid_type(value, "a sequence")); }

ValueRule record_rule(std::string_view name, std::vector<Field> fields) {
    // Any scalar where the record is wanted fails, naming the record.
    return {[name](JsonValue& found) { return ReadStatus::failure(invalid_type(found, name)); },
            // A rule reads one value: its fields go to the reader of that one object.
            [name, fields = std::move(fields)](const JsonValue& bracket) mutable -> OpenedReader {
                if (bracket.kind != JsonValue::Kind::Object) return not_a_scalar(bracket, name);
                return std::unique_ptr<MembersReader>(std::make_unique<RecordReader>(std::move(fields)));
            }};
}

ReadStatus read_unsigned(JsonValue& found, std::uint64_t max, std::string_view expected, std::uint64_t& value) {
    // A negative integer is an invalid value rather than an invalid type, like one that is too
    // large: for u32 both -1 and 5000000000 read "invalid value". A float or a string reads
    // "invalid type".
    if (found.kind == JsonValue::Kind::Negative) return ReadStatus::failure(invalid_value(found, expected));
    if (found.kind != JsonValue::Kind::Unsigned) return ReadStatus::failure(invalid_type(found, expected));
    if (found.unsigned_value > max) return ReadStatus::failure(invalid_value(found, expected));
    value = found.unsigned_value;
    return {};
}

ReadStatus read_variant(JsonValue& found, std::span<const std::string_view> names, std::string_view kind_name,
                        std::size_t& index) {
    if (found.kind != JsonValue::Kind::String) return ReadStatus::failure(invalid_type(found, kind_name));
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == found.text) {
            index = i;
            return {};
        }
    }
    // With names `a` and `b` and the string "c": "unknown variant `c`, expected `a` or `b`".
    return ReadStatus::failure(
        {"unknown variant " + backquoted(found.text) + ", expected " + one_of(names), found.offset});
}

ValueRule u32_rule(std::uint32_t& value) {
    return {[&value](JsonValue& found) {
                std::uint64_t wide = 0;
                auto status = read_unsigned(found, std::numeric_limits<std::uint32_t>::max(), "u32", wide);
                // Written even on failure: wide then keeps its starting 0.
                value = static_cast<std::uint32_t>(wide);
                return status;
            },
            [](const JsonValue& bracket) { return not_a_scalar(bracket, "u32"); }};
}

ValueRule string_rule(std::string& value) {
    return {[&value](JsonValue& found) { return take_string(found, value); },
            [](const JsonValue& bracket) { return not_a_scalar(bracket, "a string"); }};
}

ValueRule optional_string_rule(std::optional<std::string>& value) {
    return {[&value](JsonValue& found) {
                // Null clears the optional. Any other non-string fails and leaves it as it was.
                if (found.kind == JsonValue::Kind::Null) {
                    value.reset();
                    return ReadStatus{};
                }
                std::string text;
                auto status = take_string(found, text);
                if (status) value = std::move(text);
                return status;
            },
            [](const JsonValue& bracket) { return not_a_scalar(bracket, "a string"); }};
}

Status<std::string> read_document(std::string_view text, const ValueRule& rule) {
    // nlohmann would skip a byte-order mark; these files have none, so one is not JSON.
    if (text.starts_with("\xEF\xBB\xBF")) return Status<std::string>::failure("expected value" + position_text(text, 1));
    RecordEvents events(text, rule);
    // Both ends share the events' count, so every step the lexer takes shows in consumed_.
    const CountingIterator first(text.data(), events.consumed(), text.data());
    const CountingIterator last(text.data() + text.size(), events.consumed(), text.data());
    // The result of sax_parse is not used; the events keep both kinds of error.
    json::sax_parse(first, last, &events);
    // A syntax error wins even when it lies after a record error, because the text is read to its
    // end either way.
    const auto& error = events.syntax_error() ? events.syntax_error() : events.record_error();
    if (!error) return {};
    return Status<std::string>::failure(error->message + position_text(text, error->offset));
}

std::string position_text(std::string_view text, std::size_t offset) {
    // An offset past the end is clamped to the end.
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
