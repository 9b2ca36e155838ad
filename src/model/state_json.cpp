#include "model/state_json.h"

#include <charconv>
#include <limits>
#include <string_view>

#include "model/record_reader.h"

namespace quendrel {
namespace {

// An entry's longest text: ",\n    \"4294967295\": 18446744073709551615".
constexpr std::size_t longest_entry = 40;

// Written straight from the maps, in the layout of dump_data_file, so that thousands of entries are
// not copied into a JSON document first. Keys are decimal ids and values numbers: nothing to escape.
template <class Map>
void append_id_map(std::string& text, std::string_view name, const Map& map) {
    text.append("  \"").append(name).append("\": {");
    std::string_view separator = "\n";
    for (const auto& [key, value] : map) {
        text.append(separator).append("    \"").append(std::to_string(key)).append("\": ");
        text.append(std::to_string(value));
        separator = ",\n";
    }
    if (!map.empty()) text.append("\n  ");
    text += '}';
}

// A key is an id written as a plain decimal number.
ReadStatus read_id_key(const JsonKey& member, Id& id) {
    const std::string_view key = member.text;
    const bool plain_digits = !key.empty() && key.find_first_not_of("0123456789") == std::string_view::npos &&
                              (key.size() == 1 || key[0] != '0');
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (!plain_digits || error != std::errc() || end != key.data() + key.size())
        return ReadStatus::failure({"invalid value: expected key to be a number in quotes", member.end});
    if (value > std::numeric_limits<Id>::max())
        return ReadStatus::failure({"invalid value: integer `" + std::string(key) + "`, expected u32", member.end});
    id = static_cast<Id>(value);
    return {};
}

template <class Map, class Value>
ReadStatus read_id_map(JsonCursor& cursor, Map& map, ReadStatus (*read_value)(JsonCursor&, Value&)) {
    JsonValue found;
    if (auto status = cursor.read(found); !status) return status;
    if (found.kind != JsonValue::Kind::Object) return ReadStatus::failure(invalid_type(found, "a map"));
    map.clear();
    for (;;) {
        std::optional<JsonKey> key;
        if (auto status = cursor.next_member(key); !status) return status;
        if (!key) return {};
        Id id = 0;
        if (auto status = read_id_key(*key, id); !status) return status;
        Value value{};
        if (auto status = read_value(cursor, value); !status) return status;
        map[id] = value;  // a repeated key: the later entry wins
    }
}

}  // namespace

std::string serialize_state(const State& state) {
    // Room for the longest entries up front, so that the text of thousands is not copied as it grows.
    std::string text;
    text.reserve(64 + longest_entry * (state.active.size() + state.applied.size()));
    text += "{\n";
    append_id_map(text, "active", state.active);
    text += ",\n";
    append_id_map(text, "applied", state.applied);
    text += "\n}";
    return text;
}

Result<State> parse_state(std::string_view text) {
    State state;
    auto status = read_document(text, [&](JsonCursor& cursor) {
        return read_fields(cursor, "struct State",
                           {
                               {"active", false,
                                [&](JsonCursor& v) { return read_id_map(v, state.active, read_u32); }},
                               {"applied", false,
                                [&](JsonCursor& v) {
                                    auto read = read_id_map(v, state.applied, read_u64);
                                    state.applied.shrink_to_fit();
                                    return read;
                                }},
                           });
    });
    if (!status) return Result<State>::failure(status.error());
    return state;
}

}  // namespace quendrel
