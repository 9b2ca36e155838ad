/*
 * Tests the text form of State. serialize_state writes JSON with a two-space indent and no
 * trailing newline, keys as quoted decimal ids in ascending numeric order, and values as plain
 * numbers. parse_state reads that text back, skips unknown keys, lets a repeated id take its later
 * value, and rejects bad input with a message giving line and column. A reference writer built on
 * nlohmann ordered_json and dump_data_file pins the layout byte for byte, up to a state with
 * thousands of entries.
 */
#include "model/state_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/json_layout.h"

namespace quendrel {
namespace {

TEST(StateJson, EmptyStateIsFourLinesOf35Bytes) {
    const std::string text = serialize_state(State{});
    EXPECT_EQ(text, "{\n  \"active\": {},\n  \"applied\": {}\n}");
    // Counting the characters of the text above gives 35, which leaves no room for a newline after
    // the closing brace.
    EXPECT_EQ(text.size(), 35u);
    ASSERT_TRUE(parse_state("{}").ok());
    // Both keys may be absent, so an empty object reads as the empty state.
    EXPECT_EQ(parse_state("{}").value(), State{});
}

TEST(StateJson, EntriesAreWrittenAsNumbersAndReadBackExactly) {
    // Active values are 32-bit and applied fingerprints 64-bit, as the error cases below show; the
    // fingerprint here is the largest u64 and must appear digit for digit.
    const State state{{{3, 7}}, {{4, 18446744073709551615u}}};
    const std::string text = serialize_state(state);
    EXPECT_EQ(text, "{\n  \"active\": {\n    \"3\": 7\n  },\n  \"applied\": {\n    \"4\": 18446744073709551615\n  }\n}");
    auto parsed = parse_state(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value(), state);
}

TEST(StateJson, SeveralEntriesAreWrittenInTheOrderOfTheirIds) {
    const State state{{{300, 1}, {2, 3}, {10, 2}}, {{40, 5}, {4, 6}}};
    const std::string text = serialize_state(state);
    // Ids are ordered as numbers: "10" comes after "2", although as strings it would come first.
    EXPECT_EQ(text, "{\n  \"active\": {\n    \"2\": 3,\n    \"10\": 2,\n    \"300\": 1\n  },\n"
                    "  \"applied\": {\n    \"4\": 6,\n    \"40\": 5\n  }\n}");
    auto parsed = parse_state(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value(), state);
}

TEST(StateJson, UnknownKeysAreSkippedAndARepeatedIdTakesTheLaterEntry) {
    // The keys "note" and "x" are skipped whatever their type, the second "3" replaces the first,
    // and 4294967295 is the top u32 value and is accepted.
    auto parsed = parse_state(R"({"note": [1, {"a": 2}], "active": {"3": 7, "3": 8, "0": 4294967295}, "x": null})");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value(), (State{{{0, 4294967295u}, {3, 8}}, {}}));
}

// The text as the JSON library lays the same entries out, in the order of their ids.
std::string written_by_the_json_library(const State& state) {
    // Members are appended to an ordered_json object in the map's own order, so the library keeps
    // ascending ids instead of sorting the keys as strings.
    const auto object = [](const auto& map) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        auto& members = object.get_ref<nlohmann::ordered_json::object_t&>();
        for (const auto& [key, value] : map) members.emplace_back(std::to_string(key), value);
        return object;
    };
    return dump_data_file({{"active", object(state.active)}, {"applied", object(state.applied)}});
}

// Every seventh id gets an active entry of three times the id, and each id gets a fingerprint
// under id times 13; with 10,000 ids that makes 1,428 active and 10,000 applied entries.
State many_entries(Id count) {
    State state;
    for (Id id = 1; id <= count; ++id) {
        if (id % 7 == 0) state.active[id] = id * 3;
        state.applied[id * 13] = Fingerprint{0x9e3779b97f4a7c15} * id;
    }
    return state;
}

TEST(StateJson, TheTextIsTheJsonLibrarysLayoutByteForByteAndReadsBackAsIs) {
    // The cases cover the empty state, one entry, id and value zero, the top values of both
    // widths, and a large state.
    const State states[] = {
        State{},
        State{{{1, 2}}, {}},
        State{{}, {{0, 0}}},
        State{{{4294967295u, 4294967295u}, {0, 1}}, {{4294967295u, 18446744073709551615u}, {7, 1}}},
        many_entries(10'000),
    };
    for (const State& state : states) {
        const std::string text = serialize_state(state);
        EXPECT_EQ(text, written_by_the_json_library(state));
        auto parsed = parse_state(text);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        EXPECT_EQ(parsed.value(), state);
        // Writing the parsed state again gives the same text, so loading and then saving leaves
        // the file unchanged.
        EXPECT_EQ(serialize_state(parsed.value()), text);
    }
}

TEST(StateJson, FingerprintsInAnyOrderAreReadInTheOrderOfTheirIdsAndARepeatedIdTakesTheLaterOne) {
    auto parsed = parse_state(R"({"applied": {"9": 1, "40": 2, "4": 3, "9": 4, "0": 5}})");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value(), (State{{}, {{0, 5}, {4, 3}, {9, 4}, {40, 2}}}));
    // The output lists the ids as 0, 4, 9, 40 whatever their order in the input.
    EXPECT_EQ(serialize_state(parsed.value()),
              "{\n  \"active\": {},\n  \"applied\": {\n    \"0\": 5,\n    \"4\": 3,\n    \"9\": 4,\n    \"40\": 2\n  }\n}");
}

TEST(StateJson, ErrorsNameTheProblemAndWhereItWasFound) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The column is where reading stopped: on the last character of a bad key or number, for
    // example 15 on the closing quote of "x", or just before the opening bracket of an array. A
    // repeated id is accepted, but a repeated top-level field such as "active" is an error; a
    // number past u64 is read as floating point.
    const Case cases[] = {
        {R"({"active": {"x": 1}})", "invalid value: expected key to be a number in quotes at line 1 column 15"},
        {R"({"active": {"01": 1}})", "invalid value: expected key to be a number in quotes at line 1 column 16"},
        {R"({"active": {"4294967296": 1}})", "invalid value: integer `4294967296`, expected u32 at line 1 column 24"},
        {R"({"applied": {"4": -1}})", "invalid value: integer `-1`, expected u64 at line 1 column 20"},
        {R"({"applied": {"4": 18446744073709551616}})",
         "invalid type: floating point `18446744073709551616.0`, expected u64 at line 1 column 38"},
        {R"({"active": {"4": "5"}})", "invalid type: string \"5\", expected u32 at line 1 column 20"},
        {R"({"active": {}, "active": {}})", "duplicate field `active` at line 1 column 23"},
        {R"({"active": []})", "invalid type: sequence, expected a map at line 1 column 11"},
        {"[]", "invalid type: sequence, expected struct State at line 1 column 0"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_state(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.error(), c.error) << c.text;
    }
}

}  // namespace
}  // namespace quendrel
