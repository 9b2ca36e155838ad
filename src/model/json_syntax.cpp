#include "model/json_syntax.h"

#include <iterator>
#include <nlohmann/json.hpp>

namespace quendrel {
namespace {

using json = nlohmann::json;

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

// nlohmann's message without its "[json.exception...] parse error at line L, column C: " head.
std::string syntax_message(const nlohmann::detail::exception& error) {
    const std::string what = error.what();
    const std::size_t column = what.find("column ");
    const std::size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

// Keeps nothing of the values: only where the first error was found.
class SyntaxCheck final : public nlohmann::json_sax<json> {
public:
    std::size_t* consumed() { return &consumed_; }
    JsonError take_error() { return std::move(error_); }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return false; }  // never produced by JSON text
    bool start_object(std::size_t) override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_object() override { return true; }
    bool end_array() override { return true; }
    bool key(string_t&) override { return true; }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        error_ = {syntax_message(error), consumed_};
        return false;
    }

private:
    std::size_t consumed_ = 0;
    JsonError error_;
};

}  // namespace

std::optional<JsonError> json_syntax_error(std::string_view text) {
    // nlohmann would skip a byte-order mark; these files have none, so one is not JSON.
    if (text.starts_with("\xEF\xBB\xBF")) return JsonError{"expected value", 1};
    SyntaxCheck check;
    const CountingIterator first(text.data(), check.consumed(), text.data());
    const CountingIterator last(text.data() + text.size(), check.consumed(), text.data());
    if (json::sax_parse(first, last, &check)) return std::nullopt;
    return check.take_error();
}

}  // namespace quendrel
