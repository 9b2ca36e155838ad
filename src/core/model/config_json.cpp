/*
 * Converts Config to and from config.json's JSON. Serializing builds ordered_json by hand, so keys
 * always come out in a fixed order. Parsing describes each struct as a record_rule of named
 * fields, each with a required flag and a rule that writes straight into the Config being filled.
 * read_document then walks the text against config_rule. The name arrays map enum values to
 * strings, in both directions, by index.
 */
#include "model/config_json.h"

#include <array>

#include "model/json_layout.h"
#include "model/record_reader.h"

namespace quendrel {
namespace {

using nlohmann::ordered_json;

// Indexed by each enum's numeric value, so their order must follow Language and TargetKind
// exactly; reordering either changes what is written and read.
constexpr std::array<std::string_view, 3> language_names{"auto", "de", "en"};
constexpr std::array<std::string_view, 2> kind_names{"file", "folder"};

ordered_json program_json(const Program& program) {
    ordered_json targets = ordered_json::array();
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
        // A set without a hotkey writes no key at all, which the reader accepts because hotkey is
        // not required.
        if (set.hotkey) set_json["hotkey"] = *set.hotkey;
        set_json["files"] = std::move(files);
        sets.push_back(std::move(set_json));
    }
    return {{"id", program.id}, {"name", program.name}, {"targets", std::move(targets)}, {"sets", std::move(sets)}};
}

ValueRule alternative_rule(Alternative& alternative) {
    return record_rule("struct Alternative", {
        {"target", true, u32_rule(alternative.target)},
        {"path", true, string_rule(alternative.path)},
    });
}

ValueRule set_rule(ConfigSet& set) {
    return record_rule("struct ConfigSet", {
        {"id", true, u32_rule(set.id)},
        {"name", true, string_rule(set.name)},
        {"hotkey", false, optional_string_rule(set.hotkey)},
        {"files", false, list_rule(set.files, alternative_rule)},
    });
}

ValueRule target_rule(Target& target) {
    return record_rule("struct Target", {
        {"id", true, u32_rule(target.id)},
        {"path", true, string_rule(target.path)},
        {"kind", true, variant_rule(kind_names, "enum TargetKind", target.kind)},
    });
}

ValueRule program_rule(Program& program) {
    // A program must carry a sets list, while its targets list may be left out.
    return record_rule("struct Program", {
        {"id", true, u32_rule(program.id)},
        {"name", true, string_rule(program.name)},
        {"targets", false, list_rule(program.targets, target_rule)},
        {"sets", true, list_rule(program.sets, set_rule)},
    });
}

ValueRule config_rule(Config& config) {
    // Only version is required; next_id, language and programs may be absent from the text.
    return record_rule("struct Config", {
        {"version", true, u32_rule(config.version)},
        {"next_id", false, u32_rule(config.next_id)},
        {"language", false, variant_rule(language_names, "enum Language", config.language)},
        {"programs", false, list_rule(config.programs, program_rule)},
    });
}

}  // namespace

std::string serialize_config(const Config& config) {
    ordered_json document = {{"version", config.version}, {"next_id", config.next_id}};
    // Auto is left out of the file, which the reader allows because language is optional.
    if (config.language != Language::Auto)
        document["language"] = language_names[static_cast<std::size_t>(config.language)];
    ordered_json programs = ordered_json::array();
    for (const Program& program : config.programs) programs.push_back(program_json(program));
    document["programs"] = std::move(programs);
    return dump_data_file(document);
}

Result<Config> parse_config(std::string_view text) {
    Config config;
    // The rule tree holds references into config, so it is built on the local Config that is
    // returned, and only when reading succeeds.
    if (auto status = read_document(text, config_rule(config)); !status) return Result<Config>::failure(status.error());
    return config;
}

}  // namespace quendrel
