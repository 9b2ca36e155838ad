/*
 * Checks that JsonCursor accepts exactly the texts nlohmann::json::accept does, by skipping one
 * value and then requiring finish() to succeed. One test mutates an edge-case-rich text at every
 * position. The other lists numbers, escapes, UTF-8 sequences and nesting at the grammar's edges.
 */
#include "model/json_cursor.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quendrel {
namespace {

bool cursor_walks(std::string_view text) {
    JsonCursor cursor(text);
    // Both steps must succeed, so a valid value followed by stray text fails the walk just as a
    // malformed one does.
    return cursor.skip().ok() && cursor.finish().ok();
}

// Every kind of value, escape and UTF-8 sequence length, each text cut short, with a byte left out, put
// in or replaced by one that matters to the grammar.
std::vector<std::string> near_json_texts() {
    const std::string base =
        R"({"a": [0, -1.5e+3, 2E-2, 18446744073709551616, -9223372036854775809, true, false, null], )"
        R"("b\u00e4\uD83D\ude00": "x\"\\\/\b\f\n\r\t\u0000ö€😀", "": {}, "c": [[], {"d": -0}]})";
    const std::string others[] = {" ", "\"", "\\", "{", "}", "[", "]", ",", ":", "0", "-", "+", "e", ".", "x", "u",
                                  std::string(1, '\0'), "\x1f", "\x7f", "\xc3", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff", "\f"};
    std::vector<std::string> texts = {base};
    // For each position i, the text is cut at i and each other string is inserted at i. Before the
    // end, it is also the text with byte i dropped, or with byte i replaced by each other string.
    for (std::size_t i = 0; i <= base.size(); ++i) {
        texts.push_back(base.substr(0, i));
        for (const std::string& other : others) texts.push_back(base.substr(0, i) + other + base.substr(i));
        // At i == size there is no byte left to drop or replace.
        if (i == base.size()) break;
        texts.push_back(base.substr(0, i) + base.substr(i + 1));
        for (const std::string& other : others) texts.push_back(base.substr(0, i) + other + base.substr(i + 1));
    }
    return texts;
}

TEST(JsonCursor, WalksExactlyTheTextsJsonAccepts) {
    for (const std::string& text : near_json_texts())
        EXPECT_EQ(cursor_walks(text), nlohmann::json::accept(text)) << text;
}

TEST(JsonCursor, NumbersAndStringsAtTheEdgesOfTheGrammar) {
    const std::string texts[] = {
        "1e400", "-1e400", "1e-400", "1" + std::string(400, '0'), "4.9e-324", "-0.0", "01", "-", "1.", ".5", "1e+",
        "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"\\uDBFF\\uDFFF\"", "\"\\u00g0\"", "\"\\x\"",
        "\"\xc0\xaf\"", "\"\xe0\x80\xaf\"", "\"\xed\x9f\xbf\"", "\"\xef\xbf\xbf\"", "\"\xf0\x8f\xbf\xbf\"",
        "\"\xf4\x8f\xbf\xbf\"", "\"\xf5\x80\x80\x80\"", "\"\x80\"", "\"\xc3\"", "[1,]", "{\"a\":1,}", "{,}", "[,1]",
        "nul", "nulll", "True", std::string(100'000, '[') + std::string(100'000, ']'),
        std::string(1'000, '[') + "}", std::string(1'000, '{') + "}",
    };
    for (const std::string& text : texts) EXPECT_EQ(cursor_walks(text), nlohmann::json::accept(text)) << text;
}

}  // namespace
}  // namespace quendrel
