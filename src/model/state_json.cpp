#include "model/state_json.h"

#include <charconv>
#include <limits>

#include "model/json_layout.h"
#include "model/record_reader.h"

namespace quendrel {
namespace {

using nlohmann::ordered_json;

// A map's keys are unique: they are appended as they come, without the ordered object's search for an
// equal key before each one, which makes thousands of entries cost the square of their number.
template <class Value>
ordered_json map_json(const std::map<Id, Value>& map) {
    ordered_json object = ordered_json::object();
    auto& members = object.get_ref<ordered_json::object_t&>();
    members.reserve(map.size());
    for (const auto& [key, value] : map) members.emplace_back(std::to_string(key), value);
    return object;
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

template <class Value>
ReadStatus read_id_map(JsonCursor& cursor, std::map<Id, Value>& map, ReadStatus (*read_value)(JsonCursor&, Value&)) {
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
    return dump_data_file({{"active", map_json(state.active)}, {"applied", map_json(state.applied)}});
}

Result<State> parse_state(std::string_view text) {
    State state;
    auto status = read_document(text, [&](JsonCursor& cursor) {
        return read_fields(cursor, "struct State",
                           {
                               {"active", false,
                                [&](JsonCursor& v) { return read_id_map<Id>(v, state.active, read_u32); }},
                               {"applied", false,
                                [&](JsonCursor& v) { return read_id_map<Fingerprint>(v, state.applied, read_u64); }},
                           });
    });
    if (!status) return Result<State>::failure(status.error());
    return state;
}

}  // namespace quendrel
