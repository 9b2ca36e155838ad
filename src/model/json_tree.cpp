/*
 * Parses a JSON text with nlohmann's SAX parser into a JsonNode tree that keeps every object
 * member in file order, duplicates included, with the byte offsets of each value. CountingIterator
 * feeds the lexer byte by byte and writes how many bytes it has read into the builder's counter.
 * TreeBuilder's callbacks stamp offsets from that counter. It keeps a stack of pointers to the
 * open objects and arrays and places each new value into the innermost one. position_text turns an
 * offset into a line and column for messages.
 */
#include "model/json_tree.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

namespace quendrel {
namespace {

using json = nlohmann::json;

// Deeper nesting than any record needs is not kept in the tree, so that no tree is too deep to handle;
// the values of unknown keys may still nest as deep as they like, since nobody reads them.
constexpr std::size_t nesting_limit = 128;

// Walks the text for nlohmann's lexer and remembers how far it has read.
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
    // The lexer advances after taking each byte, so the shared counter always equals the bytes
    // read so far: after the `[` of "[1]" it is 1.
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
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_;
    std::size_t* consumed_;
    const char* begin_;
};

bool is_number_character(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// nlohmann's message without its "[json.exception...] parse error at line L, column C: " head.
std::string syntax_message(const nlohmann::detail::exception& error) {
    // Searching for ": " only after "column " passes over any earlier colon in the head; with no
    // ": " at all the whole text is kept.
    const std::string what = error.what();
    const std::size_t column = what.find("column ");
    const std::size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

class TreeBuilder final : public nlohmann::json_sax<json> {
public:
    explicit TreeBuilder(std::string_view text) : text_(text) {}

    std::size_t* consumed() { return &consumed_; }
    JsonNode take_root() { return std::move(root_); }
    JsonError take_error() { return std::move(error_); }

    // A literal or string is reported only after its last byte has been read, so the counter is
    // already its end.
    bool null() override { return add_scalar(JsonNode::Kind::Null, consumed_); }
    bool boolean(bool value) override {
        current_scalar_.boolean = value;
        return add_scalar(JsonNode::Kind::Boolean, consumed_);
    }
    bool number_integer(number_integer_t value) override {
        // A non-negative signed value is stored as Unsigned, so an integer gets one kind whichever
        // callback reports it.
        if (value >= 0) return number_unsigned(static_cast<number_unsigned_t>(value));
        current_scalar_.negative_value = value;
        return add_scalar(JsonNode::Kind::Negative, number_end());
    }
    bool number_unsigned(number_unsigned_t value) override {
        current_scalar_.unsigned_value = value;
        return add_scalar(JsonNode::Kind::Unsigned, number_end());
    }
    bool number_float(number_float_t value, const string_t&) override {
        current_scalar_.float_value = value;
        return add_scalar(JsonNode::Kind::Float, number_end());
    }
    bool string(string_t& value) override {
        current_scalar_.text = std::move(value);
        return add_scalar(JsonNode::Kind::String, consumed_);
    }
    bool binary(binary_t&) override { return false; }  // never produced by JSON text

    bool start_object(std::size_t) override { return open(JsonNode::Kind::Object); }
    bool start_array(std::size_t) override { return open(JsonNode::Kind::Array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    // The key's end is taken now, right after its closing quote, because the counter will have
    // moved past the value by the time it is placed.
    bool key(string_t& value) override {
        pending_key_ = std::move(value);
        pending_key_end_ = consumed_;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        error_ = {syntax_message(error), consumed_};
        return false;
    }

private:
    // A number is only known to end when the lexer has read the byte after it.
    std::size_t number_end() const {
        // In "[12]" the lexer reports 12 after reading `]`: the counter is 4 and text[3] is no
        // number byte, so the end is 3. In the text "12" the lexer meets the end without reading
        // more, the counter is 2, text[1] is a digit, and 2 is kept.
        if (consumed_ > 0 && !is_number_character(text_[consumed_ - 1])) return consumed_ - 1;
        return consumed_;
    }

    // A pointer in open_ stays valid because only the innermost open container grows: a parent's
    // vector cannot reallocate while a child in it is still open.
    JsonNode& place(JsonNode node) {
        if (open_.empty()) {
            root_ = std::move(node);
            return root_;
        }
        JsonNode& parent = *open_.back();
        if (parent.kind == JsonNode::Kind::Array) return parent.elements.emplace_back(std::move(node));
        parent.members.push_back({std::move(pending_key_), pending_key_end_, std::move(node)});
        return parent.members.back().value;
    }

    bool add_scalar(JsonNode::Kind kind, std::size_t end) {
        JsonNode node = std::move(current_scalar_);
        current_scalar_ = {};
        if (skipped_depth_ > 0) return true;
        node.kind = kind;
        node.begin = node.end = end;
        place(std::move(node));
        return true;
    }

    // Past the limit only the depth is counted, so that skipping needs no memory per level.
    bool open(JsonNode::Kind kind) {
        if (skipped_depth_ > 0) {
            ++skipped_depth_;
            return true;
        }
        JsonNode node;
        // The root is the first level, so with 128 containers open the 129th becomes TooDeep.
        node.kind = open_.size() < nesting_limit ? kind : JsonNode::Kind::TooDeep;
        node.begin = consumed_ - 1;
        JsonNode& placed = place(std::move(node));
        if (placed.kind == JsonNode::Kind::TooDeep) {
            skipped_ = &placed;
            skipped_depth_ = 1;
        } else {
            open_.push_back(&placed);
        }
        return true;
    }

    bool close() {
        if (skipped_depth_ > 0) {
            // Only when the count falls back to zero has the TooDeep node's own closing bracket
            // been read.
            if (--skipped_depth_ == 0) skipped_->end = consumed_;
            return true;
        }
        open_.back()->end = consumed_;
        open_.pop_back();
        return true;
    }

    std::string_view text_;
    std::size_t consumed_ = 0;
    JsonNode root_;
    JsonNode current_scalar_;
    std::vector<JsonNode*> open_;
    JsonNode* skipped_ = nullptr;  // the TooDeep node being skipped
    std::size_t skipped_depth_ = 0;
    std::string pending_key_;
    std::size_t pending_key_end_ = 0;
    JsonError error_;
};

}  // namespace

Result<JsonNode, JsonError> parse_json_tree(std::string_view text) {
    // nlohmann would skip a byte-order mark; these files have none, so one is not JSON.
    if (text.starts_with("\xEF\xBB\xBF")) return Result<JsonNode, JsonError>::failure({"expected value", 1});
    TreeBuilder builder(text);
    const CountingIterator first(text.data(), builder.consumed(), text.data());
    const CountingIterator last(text.data() + text.size(), builder.consumed(), text.data());
    if (!json::sax_parse(first, last, &builder)) return Result<JsonNode, JsonError>::failure(builder.take_error());
    return builder.take_root();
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
