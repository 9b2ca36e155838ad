#include "model/state_json.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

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
ReadStatus read_id_key(std::string_view key, std::size_t end, Id& id) {
    const bool plain_digits = !key.empty() && key.find_first_not_of("0123456789") == std::string_view::npos &&
                              (key.size() == 1 || key[0] != '0');
    std::uint64_t value = 0;
    const auto [last, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (!plain_digits || error != std::errc() || last != key.data() + key.size())
        return ReadStatus::failure({"invalid value: expected key to be a number in quotes", end});
    if (value > std::numeric_limits<Id>::max())
        return ReadStatus::failure({"invalid value: integer `" + std::string(key) + "`, expected u32", end});
    id = static_cast<Id>(value);
    return {};
}

// A map from ids to whole numbers; a repeated key: the later entry wins.
template <class Map>
class IdMapReader final : public MembersReader {
public:
    using Value = std::remove_cvref_t<decltype(std::declval<Map&>()[Id{}])>;
    IdMapReader(Map& map, std::string_view expected) : map_(map), expected_(expected) { map_.clear(); }

    ReadStatus key(std::string_view key, std::size_t end) override { return read_id_key(key, end, id_); }
    ReadStatus scalar(JsonValue& value) override {
        std::uint64_t read = 0;
        auto status = read_unsigned(value, std::numeric_limits<Value>::max(), expected_, read);
        if (status) map_[id_] = static_cast<Value>(read);
        return status;
    }
    OpenedReader open(const JsonValue& bracket) override { return not_a_scalar(bracket, expected_); }

private:
    Map& map_;
    std::string_view expected_;
    Id id_ = 0;
};

template <class Map>
ValueRule id_map_rule(Map& map, std::string_view expected) {
    return {[](JsonValue& found) { return ReadStatus::failure(invalid_type(found, "a map")); },
            [&map, expected](const JsonValue& bracket) -> OpenedReader {
                if (bracket.kind != JsonValue::Kind::Object) return not_a_scalar(bracket, "a map");
                return std::unique_ptr<MembersReader>(std::make_unique<IdMapReader<Map>>(map, expected));
            }};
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
    auto status = read_document(text, record_rule("struct State", {
        {"active", false, id_map_rule(state.active, "u32")},
        {"applied", false, id_map_rule(state.applied, "u64")},
    }));
    if (!status) return Result<State>::failure(status.error());
    state.applied.shrink_to_fit();
    return state;
}

}  // namespace quendrel
