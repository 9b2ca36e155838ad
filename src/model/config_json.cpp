/*
 * Turns a Config into JSON text and back. Saving builds an ordered_json tree whose keys keep a
 * fixed order and hands it to dump_data_file. Loading walks the text with a JsonCursor through
 * read_fields, and each field's lambda fills the record in place, so no tree of the file is built.
 * Enums are stored by name: each name array's index is the enum's value, in both directions.
 */
#include "model/config_json.h"

#include <array>

#include "model/json_layout.h"
#include "model/record_reader.h"

namespace quendrel {
namespace {

using nlohmann::ordered_json;

// The order must match Language's values, since the index is cast to and from the enum; auto at
// index 0 is also what a file without "language" reads as.
constexpr std::array<std::string_view, 3> language_names{"auto", "de", "en"};
// Index equals TargetKind's value: "folder" at 1 reads back as the TargetKind with value 1.
constexpr std::array<std::string_view, 2> kind_names{"file", "folder"};

ordered_json program_json(const Program& program) {
    ordered_json targets = ordered_json::array();
    // The kind is written by name, looked up by its numeric value.
    for (const Target& target : program.targets)
        targets.push_back({{"id", target.id},
                           {"path", target.path},
                           {"kind", kind_names[static_cast<std::size_t>(target.kind)]}});
    ordered_json sets = ordered_json::array();
    for (const ConfigSet& set : program.sets) {
        ordered_json files = ordered_json::array();
        for (const Alternative& alternative : set.files)
            files.push_back({{"target", alternative.target}, {"path", alternative.path}});
        ordered_json set_json = {{"id", set.id}, {"name", set.name}};
        // The key appears only for a set with a hotkey; "hotkey" is marked false on reading, so
        // its absence is accepted.
        if (set.hotkey) set_json["hotkey"] = *set.hotkey;
        set_json["files"] = std::move(files);
        sets.push_back(std::move(set_json));
    }
    // ordered_json keeps this key order in the written file.
    return {{"id", program.id}, {"name", program.name}, {"targets", std::move(targets)}, {"sets", std::move(sets)}};
}

ReadStatus read_alternative(JsonCursor& cursor, Alternative& alternative) {
    // The true in each entry marks the field as one the reader requires, here both.
    return read_fields(cursor, "struct Alternative",
                       {
                           {"target", true, [&](JsonCursor& v) { return read_u32(v, alternative.target); }},
                           {"path", true, [&](JsonCursor& v) { return read_string(v, alternative.path); }},
                       });
}

ReadStatus read_set(JsonCursor& cursor, ConfigSet& set) {
    return read_fields(cursor, "struct ConfigSet",
                       {
                           {"id", true, [&](JsonCursor& v) { return read_u32(v, set.id); }},
                           {"name", true, [&](JsonCursor& v) { return read_string(v, set.name); }},
                           {"hotkey", false, [&](JsonCursor& v) { return read_optional_string(v, set.hotkey); }},
                           {"files", false,
                            [&](JsonCursor& v) { return read_list<Alternative>(v, set.files, read_alternative); }},
                       });
}

ReadStatus read_target(JsonCursor& cursor, Target& target) {
    std::size_t kind = 0;
    auto status = read_fields(
        cursor, "struct Target",
        {
            {"id", true, [&](JsonCursor& v) { return read_u32(v, target.id); }},
            {"path", true, [&](JsonCursor& v) { return read_string(v, target.path); }},
            {"kind", true, [&](JsonCursor& v) { return read_variant(v, kind_names, "enum TargetKind", kind); }},
        });
    // The name's index read by read_variant becomes the enum; 0 (file) when nothing was read.
    target.kind = static_cast<TargetKind>(kind);
    return status;
}

ReadStatus read_program(JsonCursor& cursor, Program& program) {
    return read_fields(cursor, "struct Program",
                       {
                           {"id", true, [&](JsonCursor& v) { return read_u32(v, program.id); }},
                           {"name", true, [&](JsonCursor& v) { return read_string(v, program.name); }},
                           {"targets", false,
                            [&](JsonCursor& v) { return read_list<Target>(v, program.targets, read_target); }},
                           {"sets", true,
                            [&](JsonCursor& v) { return read_list<ConfigSet>(v, program.sets, read_set); }},
                       });
}

ReadStatus read_config(JsonCursor& cursor, Config& config) {
    // Stays 0, auto, when the file has no "language".
    std::size_t language = 0;
    auto status = read_fields(
        cursor, "struct Config",
        {
            {"version", true, [&](JsonCursor& v) { return read_u32(v, config.version); }},
            {"next_id", false, [&](JsonCursor& v) { return read_u32(v, config.next_id); }},
            {"language", false,
             [&](JsonCursor& v) { return read_variant(v, language_names, "enum Language", language); }},
            {"programs", false,
             [&](JsonCursor& v) { return read_list<Program>(v, config.programs, read_program); }},
        });
    config.language = static_cast<Language>(language);
    return status;
}

}  // namespace

std::string serialize_config(const Config& config) {
    ordered_json document = {{"version", config.version}, {"next_id", config.next_id}};
    // Auto is left out, and a file without the key reads back as Auto, so the round trip keeps it.
    if (config.language != Language::Auto)
        document["language"] = language_names[static_cast<std::size_t>(config.language)];
    ordered_json programs = ordered_json::array();
    for (const Program& program : config.programs) programs.push_back(program_json(program));
    document["programs"] = std::move(programs);
    return dump_data_file(document);
}

Result<Config> parse_config(std::string_view text) {
    Config config;
    // Any failure is passed on as the cursor's JsonError, its message and byte offset.
    if (auto status = read_document(text, [&](JsonCursor& cursor) { return read_config(cursor, config); }); !status)
        return Result<Config>::failure(status.error());
    return config;
}

}  // namespace quendrel
