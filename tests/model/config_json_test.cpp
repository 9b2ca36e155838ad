#include "model/config_json.h"

#include <gtest/gtest.h>

#include "model/json_tree.h"
#include "model/record_reader.h"
#include "model/state_json.h"

namespace quendrel {
namespace {

// One program with both target kinds, a Default set and a set with a hotkey; names with quotes, a
// backslash, control characters and non-ASCII letters.
Config fixture() {
    Config config;
    config.next_id = 9;
    config.language = Language::De;
    Program program{1, "Spiel „Größe“ \"Q\"", {}, {}};
    program.targets.push_back({3, "%XDG_CONFIG_HOME%/spiel/a\\b.ini", TargetKind::File});
    program.targets.push_back({4, "/opt/spiel/profile", TargetKind::Folder});
    program.sets.push_back({2, "Default", std::nullopt, {}});
    program.sets.push_back({5, "Tab\tEsc\x1b\x7f/Ü\b\f\r\n", "Strg+Alt+1", {{3, "/v/a.ini"}}});
    config.programs.push_back(program);
    return config;
}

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
    EXPECT_EQ(text, "{\n  \"version\": 2,\n  \"next_id\": 0,\n  \"programs\": []\n}");
    EXPECT_EQ(text.size(), 52u);
}

TEST(ConfigJson, FixtureIsWrittenByteForByteAndReadBack) {
    EXPECT_EQ(serialize_config(fixture()), fixture_text);
    auto parsed = parse_config(fixture_text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value(), fixture());
}

struct ReadCase {
    const char* label;
    std::string text;
    std::string written;  // what saving the loaded records gives
};

TEST(ConfigJson, ReadingRules) {
    const std::string fresh = serialize_config(Config{});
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
        {"largest_numbers_and_a_newer_version", R"({"version": 7, "next_id": 4294967295, "language": "en"})",
         "{\n  \"version\": 7,\n  \"next_id\": 4294967295,\n  \"language\": \"en\",\n  \"programs\": []\n}"},
    };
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
    for (std::size_t depth : {127, 129, 200, 100'000}) {
        const std::string deep = nested_value(depth);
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
        auto state = parse_state(R"({"x": )" + deep + R"(, "active": {"1": 2}})");
        ASSERT_TRUE(state.ok()) << depth << ": " << state.error();
        EXPECT_EQ(state.value(), (State{{{1, 2}}, {}})) << depth;
    }
}

// The tree keeps no deeper nesting than any record could need; a reader that wants such a value refuses it.
TEST(ConfigJson, AValueNestedDeeperThanTheTreeKeepsIsRefusedWhenRead) {
    const std::string text = std::string(200, '[') + std::string(200, ']');
    auto tree = parse_json_tree(text);
    ASSERT_TRUE(tree.ok()) << tree.error().message;
    const JsonNode* node = &tree.value();
    std::size_t depth = 0;
    for (; node->kind == JsonNode::Kind::Array; ++depth) {
        ASSERT_EQ(node->elements.size(), 1u) << depth;
        node = &node->elements.front();
    }
    EXPECT_EQ(node->kind, JsonNode::Kind::TooDeep);
    EXPECT_EQ(depth, 128u);
    std::string value;
    ReadStatus read = read_string(*node, value);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message + position_text(text, read.error().offset),
              "recursion limit exceeded at line 1 column 128");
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
