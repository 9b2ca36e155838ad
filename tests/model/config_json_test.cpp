/*
 * Pins down the JSON text form of Config. serialize_config writes exact bytes: two-space indents,
 * a fixed key order, no language key for auto and no hotkey key when unset, and no final newline.
 * parse_config is lenient about white space and about unknown keys nested to any depth, but strict
 * about missing or duplicate fields, types, the u32 range and enum variants. Each error ends with
 * the line and column where it was detected. Of several problems, a syntax error anywhere comes
 * before any record error. parse_state from state_json follows the same skipping and error rules.
 */
#include "model/config_json.h"

#include <gtest/gtest.h>

#include "model/state_json.h"

namespace quendrel {
namespace {

// One program with both target kinds, a Default set and a set with a hotkey; names with quotes, a
// backslash, control characters and non-ASCII letters.
Config fixture() {
    Config config;
    // next_id 9 is above the highest id 5; the serializer writes it unchanged, since adjusting the
    // counter is left to load_config.
    config.next_id = 9;
    config.language = Language::De;
    Program program{1, "Spiel „Größe“ \"Q\"", {}, {}};
    // The backslash is written as a doubled escape in the text below.
    program.targets.push_back({3, "%XDG_CONFIG_HOME%/spiel/a\\b.ini", TargetKind::File});
    program.targets.push_back({4, "/opt/spiel/profile", TargetKind::Folder});
    program.sets.push_back({2, "Default", std::nullopt, {}});
    program.sets.push_back({5, "Tab\tEsc\x1b\x7f/Ü\b\f\r\n", "Strg+Alt+1", {{3, "/v/a.ini"}}});
    config.programs.push_back(program);
    return config;
}

// The raw string is split into pieces so the literal DEL byte can be placed between them.
const std::string fixture_text = R"({
  "version": 2,
  "next_id": 9,
  "language": "de",
  "programs": [
    {
      "id": 1,
      "name": "Spiel „Größe“ \"Q\"",
      "targets": [
        {
          "id": 3,
          "path": "%XDG_CONFIG_HOME%/spiel/a\\b.ini",
          "kind": "file"
        },
        {
          "id": 4,
          "path": "/opt/spiel/profile",
          "kind": "folder"
        }
      ],
      "sets": [
        {
          "id": 2,
          "name": "Default",
          "files": []
        },
        {
          "id": 5,
          "name": "Tab\tEsc\u001b)" "\x7f" R"(/Ü\b\f\r\n",
          "hotkey": "Strg+Alt+1",
          "files": [
            {
              "target": 3,
              "path": "/v/a.ini"
            }
          ]
        }
      ]
    }
  ]
})";

TEST(ConfigJson, FreshConfigurationIsFiveLinesOf52Bytes) {
    const std::string text = serialize_config(Config{});
    // The language key is absent because a default Config's language is written the same way as
    // auto, as the first reading rule below shows.
    EXPECT_EQ(text, "{\n  \"version\": 2,\n  \"next_id\": 0,\n  \"programs\": []\n}");
    EXPECT_EQ(text.size(), 52u);
}

TEST(ConfigJson, FixtureIsWrittenByteForByteAndReadBack) {
    EXPECT_EQ(serialize_config(fixture()), fixture_text);
    auto parsed = parse_config(fixture_text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value(), fixture());
}

// One text that must parse, paired with what serializing its records gives.
struct ReadCase {
    const char* label;
    std::string text;
    std::string written;  // what saving the loaded records gives
};

TEST(ConfigJson, ReadingRules) {
    const std::string fresh = serialize_config(Config{});
    // Among the rules pinned here: an unknown key may repeat ("x" appears twice) without the
    // duplicate error that known fields get, fields may come in any order but are written in fixed
    // order, a null hotkey equals an absent one, and missing targets or files become empty lists.
    const ReadCase cases[] = {
        {"no_language_is_auto", R"({"version": 2})", fresh},
        {"auto_is_accepted", R"({"language": "auto", "version": 2})", fresh},
        {"white_space_anywhere", "\t{\r\n\"version\"\t:\r2 , \"programs\" :[ ] }\n ", fresh},
        {"unknown_keys_at_every_level_are_dropped",
         R"({"x": {"deep": [1, {"y": null}]}, "version": 2, "x": 1, "next_id": 4, "programs": [
             {"id": 1, "name": "A", "extra": true, "sets": [{"id": 2, "name": "Default", "more": [], "files": [
                 {"target": 3, "path": "/p", "why": "?"}]}],
              "targets": [{"kind": "file", "path": "/t", "id": 3, "old": 0}]}]})",
         R"({
  "version": 2,
  "next_id": 4,
  "programs": [
    {
      "id": 1,
      "name": "A",
      "targets": [
        {
          "id": 3,
          "path": "/t",
          "kind": "file"
        }
      ],
      "sets": [
        {
          "id": 2,
          "name": "Default",
          "files": [
            {
              "target": 3,
              "path": "/p"
            }
          ]
        }
      ]
    }
  ]
})"},
        {"null_hotkey_and_absent_lists",
         R"({"version": 2, "programs": [{"id": 1, "name": "A", "sets": [{"id": 2, "name": "D", "hotkey": null}]}]})",
         R"({
  "version": 2,
  "next_id": 0,
  "programs": [
    {
      "id": 1,
      "name": "A",
      "targets": [],
      "sets": [
        {
          "id": 2,
          "name": "D",
          "files": []
        }
      ]
    }
  ]
})"},
        {"escapes_undone_and_minus_zero_is_zero",
         R"({"version": -0, "programs": [{"id": 1, "name": "\u00e4\ud83d\ude00\/\u0000", "sets": [{"id": 2, "name": "D"}]}]})",
         "{\n  \"version\": 0,\n  \"next_id\": 0,\n  \"programs\": [\n    {\n      \"id\": 1,\n      \"name\": "
         "\"\u00e4\U0001F600/\\u0000\",\n      \"targets\": [],\n      \"sets\": [\n        {\n          \"id\": 2,\n"
         "          \"name\": \"D\",\n          \"files\": []\n        }\n      ]\n    }\n  ]\n}"},
        {"escaped_keys_beside_escaped_values",
         R"({"version": 2, "programs": [{"\u0069d": 1, "n\u0061me": "\u00e4\u0062", "s\u0065ts": [{"id": 2, "name": "\u0044"}]}]})",
         "{\n  \"version\": 2,\n  \"next_id\": 0,\n  \"programs\": [\n    {\n      \"id\": 1,\n      \"name\": "
         "\"\u00e4b\",\n      \"targets\": [],\n      \"sets\": [\n        {\n          \"id\": 2,\n"
         "          \"name\": \"D\",\n          \"files\": []\n        }\n      ]\n    }\n  ]\n}"},
        {"largest_numbers_and_a_newer_version", R"({"version": 7, "next_id": 4294967295, "language": "en"})",
         "{\n  \"version\": 7,\n  \"next_id\": 4294967295,\n  \"language\": \"en\",\n  \"programs\": []\n}"},
    };
    // Comparing re-serialized text checks both what the reader kept and the writer's canonical
    // form in one step.
    for (const ReadCase& c : cases) {
        auto parsed = parse_config(c.text);
        ASSERT_TRUE(parsed.ok()) << c.label << ": " << parsed.error();
        EXPECT_EQ(serialize_config(parsed.value()), c.written) << c.label;
    }
}

struct ErrorCase {
    std::string text;
    std::string error;
};

TEST(ConfigJson, RecordErrorsNameTheProblemAndWhereItWasFound) {
    // Columns mark where the problem is detected. A missing field is reported just after its
    // object's closing brace, so "{}" gives column 2. A duplicate is reported at its key's closing
    // quote: column 24 in the fourth case. A wrong top-level type gives column 0.
    const ErrorCase cases[] = {
        {"{}", "missing field `version` at line 1 column 2"},
        {R"({"version": 2, "programs": [{"id": 1, "name": "A"}]})", "missing field `sets` at line 1 column 50"},
        {R"({"version": 2, "programs": [{"sets": [], "name": "A"}]})", "missing field `id` at line 1 column 53"},
        {R"({"version": 2, "version": 2})", "duplicate field `version` at line 1 column 24"},
        {R"({"version": 2, "programs": [{"id": 1, "name": "A", "sets": [{"id": 2, "id": 3, "name": "D"}]}]})",
         "duplicate field `id` at line 1 column 74"},
        {R"({"version": 2, "language": "fr"})", "unknown variant `fr`, expected one of `auto`, `de`, `en` at line 1 column 31"},
        {R"({"version": 2, "programs": [{"id": 1, "name": "A", "sets": [], "targets": [{"id": 3, "path": "/t", "kind": "dir"}]}]})",
         "unknown variant `dir`, expected `file` or `folder` at line 1 column 112"},
        {R"({"version": 2, "language": 1})", "invalid type: integer `1`, expected enum Language at line 1 column 28"},
        {R"({"version": 2, "programs": [5]})", "invalid type: integer `5`, expected struct Program at line 1 column 29"},
        {R"({"version": 2, "programs": {}})", "invalid type: map, expected a sequence at line 1 column 27"},
        {R"({"version": 2, "programs": [{"id": 1, "name": "A", "sets": [[]]}]})",
         "invalid type: sequence, expected struct ConfigSet at line 1 column 60"},
        {"[]", "invalid type: sequence, expected struct Config at line 1 column 0"},
        {R"({"version": 4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 22"},
        {R"({"version": -1})", "invalid value: integer `-1`, expected u32 at line 1 column 14"},
        {R"({"version": 1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 15"},
        {R"({"version": 1e2})", "invalid type: floating point `100.0`, expected u32 at line 1 column 15"},
        {R"({"version": "2\"\n"})", R"(invalid type: string "2\"\n", expected u32 at line 1 column 19)"},
        {R"({"version": 2, "programs": [{"id": 1, "name": null, "sets": []}]})",
         "invalid type: null, expected a string at line 1 column 50"},
        {R"({"version": 2, "programs": [{"id": 1, "name": "A", "sets": [{"id": 2, "name": "D", "hotkey": 5}]}]})",
         "invalid type: integer `5`, expected a string at line 1 column 94"},
        {"{\n  \"version\": 2,\n  \"next_id\": true\n}", "invalid type: boolean `true`, expected u32 at line 3 column 17"},
        {"{\n  \"version\": 99999999999\n}", "invalid value: integer `99999999999`, expected u32 at line 2 column 24"},
        {"\xEF\xBB\xBF{\"version\": 2}", "expected value at line 1 column 1"},
    };
    for (const ErrorCase& c : cases) {
        auto parsed = parse_config(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
}

// An array and an object nested `depth` levels deep.
std::string nested_value(std::size_t depth) {
    std::string objects;
    for (std::size_t i = 0; i < depth; ++i) objects += R"({"k": )";
    objects += R"("v")" + std::string(depth, '}');
    return "[" + std::string(depth, '[') + std::string(depth, ']') + ", " + objects + "]";
}

TEST(ConfigJson, UnknownValuesAreSkippedHoweverDeepTheyNest) {
    Config expected;
    expected.next_id = 3;
    expected.programs.push_back({1, "A", {}, {{2, "Default", std::nullopt, {}}}});
    // Depths just below and above 128, plus one of 100000, must all be skipped without failing.
    for (std::size_t depth : {127, 129, 200, 100'000}) {
        const std::string deep = nested_value(depth);
        // The deep value is placed under an unknown key at top level, inside a program and inside
        // a set, so every record reader has to skip it.
        const std::string texts[] = {
            R"({"x": )" + deep + R"(, "version": 2, "next_id": 3, "programs": [{"id": 1, "name": "A", "sets": [{"id": 2, "name": "Default"}]}]})",
            R"({"version": 2, "next_id": 3, "programs": [{"id": 1, "x": )" + deep + R"(, "name": "A", "sets": [{"id": 2, "name": "Default"}]}]})",
            R"({"version": 2, "next_id": 3, "programs": [{"id": 1, "name": "A", "sets": [{"id": 2, "x": )" + deep + R"(, "name": "Default"}]}]})",
        };
        for (const std::string& text : texts) {
            auto parsed = parse_config(text);
            ASSERT_TRUE(parsed.ok()) << depth << ": " << parsed.error();
            EXPECT_EQ(parsed.value(), expected) << depth;
        }
        // The state reader skips the same deep value the same way.
        auto state = parse_state(R"({"x": )" + deep + R"(, "active": {"1": 2}})");
        ASSERT_TRUE(state.ok()) << depth << ": " << state.error();
        EXPECT_EQ(state.value(), (State{{{1, 2}}, {}})) << depth;
    }
}

// A syntax error anywhere in the text comes before any record's error, and of those the first in the
// file's order is given; texts found in values are shown with their escapes undone.
TEST(ConfigJson, TheFirstErrorOfTheTextIsGivenWithItsPlace) {
    // Selects which parser a case runs through.
    enum Reader { config, state };
    struct Case {
        Reader reader;
        std::string text;
        std::string error;
    };
    // Notes on the cases below. Within an unknown value, a "programs" key is not counted as a
    // duplicate. An escaped key counts as the field it spells. A string version followed by a
    // syntax error reports the syntax error. Whole numbers up to the 64-bit limits stay integers
    // and those beyond become rounded floats. 1e400 fails even under an unknown key that comes
    // before the version.
    const Case cases[] = {
        {config, R"({"version": 2, "programs": [{"id": 1, "name": "A", "sets": [], "targets": [{"id": 3, "id": 3, "path": "/t", "kind": "file"}]}]})",
         R"(duplicate field `id` at line 1 column 89)"},
        {config, R"({"version": 2, "x": {"programs": 1}, "programs": [], "programs": []})",
         R"(duplicate field `programs` at line 1 column 63)"},
        {config, R"({"vers\u0069on": 2, "version": 2})",
         R"(duplicate field `version` at line 1 column 29)"},
        {config, R"({"version": "2", "x": [1,]})",
         R"(syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal at line 1 column 26)"},
        {config, R"({"version": "2", "programs": [)",
         R"(syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 column 30)"},
        {config, R"({"version": 2, "programs": [{"id": 1, "na)",
         R"(syntax error while parsing object key - invalid string: missing closing quote; last read: '"na'; expected string literal at line 1 column 41)"},
        {config, R"({"version": 2, "programs": )" + std::string(200, '[') + std::string(200, ']') + "}",
         R"(invalid type: sequence, expected struct Program at line 1 column 28)"},
        {config, R"({"version": 2, "x": )" + std::string(200, '[') + R"(, "programs": []})",
         R"(syntax error while parsing value - unexpected ','; expected '[', '{', or a literal at line 1 column 221)"},
        {config, R"({"version": 2, "programs": [{"id": 1, "name": "A", "sets": [], "targets": [null]}]})",
         R"(invalid type: null, expected struct Target at line 1 column 79)"},
        {config, R"({"version": 2, "programs": [{"id": 1, "name": "A", "sets": [{"id": 2, "name": "D", "files": ["a"]}]}]})",
         R"(invalid type: string "a", expected struct Alternative at line 1 column 96)"},
        {config, R"({"version": 2, "programs": [{"id": 1, "name": "A", "sets": [{"id": 2, "name": "D", "files": [{"target": 3, "path": false}]}]}]})",
         R"(invalid type: boolean `false`, expected a string at line 1 column 120)"},
        {config, R"({"version": "\u00e4\ud83d\ude00\u0001\u007f\/"})",
         "invalid type: string \"\xc3\xa4\xf0\x9f\x98\x80\\u{1}\\u{7f}/\", expected u32 at line 1 column 46"},
        {config, R"({"version": 2, "language": "\u00e4"})",
         "unknown variant `\xc3\xa4`, expected one of `auto`, `de`, `en` at line 1 column 35"},
        {config, R"({"version": 18446744073709551615})",
         R"(invalid value: integer `18446744073709551615`, expected u32 at line 1 column 32)"},
        {config, R"({"version": 18446744073709551616})",
         R"(invalid type: floating point `18446744073709551616.0`, expected u32 at line 1 column 32)"},
        {config, R"({"version": -9223372036854775808})",
         R"(invalid value: integer `-9223372036854775808`, expected u32 at line 1 column 32)"},
        {config, R"({"version": -9223372036854775809})",
         R"(invalid type: floating point `-9223372036854775808.0`, expected u32 at line 1 column 32)"},
        {config, R"({"version": 123456789012345678901234567890})",
         R"(invalid type: floating point `123456789012345677877719597056.0`, expected u32 at line 1 column 42)"},
        {config, R"({"version": 1e400})",
         R"([json.exception.out_of_range.406] number overflow parsing '1e400' at line 1 column 18)"},
        {config, R"({"x": 1e400, "version": 2})",
         R"([json.exception.out_of_range.406] number overflow parsing '1e400' at line 1 column 12)"},
        {config, "{\"x\": \"\xc0\xaf\", \"version\": 2}",
         "syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"\xc0' at line 1 column 8"},
        {config, R"({"\ud800": 1, "version": 2})",
         R"(syntax error while parsing object key - invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: '"\ud800"'; expected string literal at line 1 column 9)"},
        {config, R"({"version": 2, "programs": [{"id": 1, "name": "A", "sets": [{"id": 2, "name": "D"}]}]} {})",
         R"(syntax error while parsing value - unexpected '{'; expected end of input at line 1 column 88)"},
        {config, "{\n  \"version\": 2,\n  \"programs\": [\n    {\"id\": 1, \"sets\": []}\n  ]\n}",
         R"(missing field `name` at line 4 column 25)"},
        {state, R"({"active": {"1": 2}, "x": [})",
         R"(syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal at line 1 column 28)"},
        {state, R"({"active": {"1": 2, "01": 3}})",
         R"(invalid value: expected key to be a number in quotes at line 1 column 24)"},
        {state, R"({"applied": {"1": 2}, "active": {"\u0031": "3"}})",
         R"(invalid type: string "3", expected u32 at line 1 column 46)"},
    };
    for (const Case& c : cases) {
        // An empty result means parsing succeeded, so an unexpected success shows up as a mismatch
        // against the expected error.
        const auto error = [&]() -> std::string {
            if (c.reader == state) {
                auto parsed = parse_state(c.text);
                return parsed ? "" : parsed.error();
            }
            auto parsed = parse_config(c.text);
            return parsed ? "" : parsed.error();
        };
        EXPECT_EQ(error(), c.error) << c.text;
    }
}

TEST(ConfigJson, SyntaxErrorsCarryTheirPosition) {
    const ErrorCase cases[] = {
        {"", " at line 1 column 0"},
        {"{\"version\": 2", " at line 1 column 13"},
        {"{\"version\": 2} x", " at line 1 column 16"},
        {"{\n  \"version\": 2,\n}", " at line 3 column 1"},
        {"{\"version\": 2, \"name\": \"a\nb\"}", " at line 2 column 0"},
    };
    for (const ErrorCase& c : cases) {
        auto parsed = parse_config(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_TRUE(parsed.error().ends_with(c.error)) << parsed.error();
        EXPECT_GT(parsed.error().size(), c.error.size()) << parsed.error();
    }
}

}  // namespace
}  // namespace quendrel
