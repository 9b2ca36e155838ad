/*
 * Loads config.json into a Config a switch can rely on, and saves it. load_config reads the file
 * and moves a corrupted one aside. It then migrates an old version, lifts next_id to the highest
 * id in use and gives each setless program a Default set, collecting a warning for each step. The
 * order matters because the new Default sets draw their ids from the repaired counter.
 * programs_on_disk reads the same file without any of these repairs, and save_config writes the
 * serialized text back.
 */
#include "model/config_file.h"

#include <algorithm>
#include <limits>

#include "model/config_json.h"
#include "model/data_file.h"
#include "base/ui_language.h"
#include "model/id_counter.h"
#include "model/record_checks.h"
#include "model/safe_write.h"
#include "base/text_format.h"

namespace quendrel {
namespace {

// Versions before 2 kept helper files beside each target; their sets must be assigned again.
std::vector<std::string> migrate(UiLanguage language, Config& config) {
    // Version 2 and later need nothing. An older file is stamped current either way, but an older
    // file without programs is upgraded with no warning.
    if (config.version >= 2) return {};
    config.version = Config::current_version;
    if (config.programs.empty()) return {};
    return {bilingual(
        language,
        "Die Konfiguration stammt aus einer Vorversion. Configsets verweisen jetzt direkt auf Alternativdateien; "
        "bitte die Dateien der Sets neu zuordnen. Alte Hilfsdateien (*.bv-*) werden nicht mehr verwendet und "
        "können gelöscht werden.",
        "This configuration is from an earlier version. Config sets now point directly to alternative files; "
        "please reassign the files in your sets. Old helper files (*.bv-*) are no longer used and can be "
        "deleted.")};
}

Id highest_id(const Config& config) {
    // Starts from the stored counter, so the result never falls below it: next_id 5 with a set of
    // id 9 gives 9.
    Id highest = config.next_id;
    for (const Program& program : config.programs) {
        highest = std::max(highest, program.id);
        for (const Target& target : program.targets) highest = std::max(highest, target.id);
        for (const ConfigSet& set : program.sets) highest = std::max(highest, set.id);
    }
    return highest;
}

// Every program needs its Default set; one edited away by hand is given a fresh one.
Result<std::vector<std::string>> add_missing_default_sets(UiLanguage language, Config& config) {
    std::vector<std::string> warnings;
    for (Program& program : config.programs) {
        if (!program.sets.empty()) continue;
        // The counter has already been lifted by highest_id, so fresh ids cannot clash with stored
        // ones; load_config reports any failure here as ids used up.
        Result<Id> id = take_next_id(language, config.next_id);
        if (!id) return Result<std::vector<std::string>>::failure(id.error());
        program.sets.push_back({id.value(), "Default", std::nullopt, {}});
        warnings.push_back(
            fill(bilingual(language, "Das Programm „{}“ hatte keine Configsets; ein Set „Default“ wurde angelegt.",
                           "The program “{}” had no config sets; a set “Default” was added."),
                 {program.name}));
    }
    return warnings;
}

std::string ids_used_up(UiLanguage language, const std::filesystem::path& path) {
    return fill(bilingual(language,
                          "{} verwendet die höchstmögliche ID ({}): Es können keine Programme, Dateien oder Configsets "
                          "mehr hinzugefügt werden.",
                          "{} uses the highest possible id ({}): no more programs, files or config sets can be added."),
                {path.string(), std::to_string(std::numeric_limits<Id>::max())});
}

}  // namespace

std::filesystem::path config_file_path(const std::filesystem::path& data_folder) {
    return data_folder / config_file_name;
}

Result<LoadedConfig> load_config(const CoreContext& core) {
    const std::filesystem::path path = config_file_path(core.data_folder);
    const UiLanguage language = core.language();
    auto text = read_data_file(core.files, language, path);
    if (!text) return Result<LoadedConfig>::failure(text.error());
    // No file at all gives the default Config and no warnings.
    if (!text.value()) return LoadedConfig{};
    auto parsed = parse_config(*text.value());
    if (!parsed) {
        auto moved = move_aside_corrupted(core, path, parsed.error());
        if (!moved) return Result<LoadedConfig>::failure(moved.error());
        // The default Config with the move-aside notice as its only warning; none of the repairs
        // below run on it.
        return LoadedConfig{{}, {moved.value()}};
    }
    LoadedConfig loaded{std::move(parsed).value(), {}};
    // Runs first, so the migration notice leads the warnings and the version is current before
    // anything else is checked.
    loaded.warnings = migrate(language, loaded.config);
    // A counter behind the file's records (edited by hand) would hand out an id in use.
    loaded.config.next_id = highest_id(loaded.config);
    auto defaults = add_missing_default_sets(language, loaded.config);
    if (!defaults) return Result<LoadedConfig>::failure(ids_used_up(language, path));
    for (std::string& warning : defaults.value()) loaded.warnings.push_back(std::move(warning));
    // A counter at the maximum does not fail loading; the user is only warned that nothing more
    // can be added.
    if (loaded.config.next_id == std::numeric_limits<Id>::max()) loaded.warnings.push_back(ids_used_up(language, path));
    // Record problems only add a warning; the programs are kept exactly as read.
    if (auto problems = record_problems_warning(language, path, record_problems(language, loaded.config.programs)))
        loaded.warnings.push_back(std::move(*problems));
    return loaded;
}

Result<std::vector<Program>> programs_on_disk(const CoreContext& core) {
    using Programs = Result<std::vector<Program>>;
    const std::filesystem::path path = config_file_path(core.data_folder);
    auto text = read_data_file(core.files, core.language(), path);
    if (!text) return Programs::failure(text.error());
    if (!text.value()) return std::vector<Program>{};
    auto parsed = parse_config(*text.value());
    // Unlike load_config, a corrupted file is left in place and reported as an error.
    if (!parsed) {
        return Programs::failure(fill(bilingual(core.language(), "{} ist beschädigt ({})", "{} is corrupted ({})"),
                                      {path.native(), parsed.error()}));
    }
    return std::move(parsed.value().programs);
}

IoStatus save_config(FileOps& files, const std::filesystem::path& data_folder, const Config& config) {
    // serialize_config supplies the text, and write_data_file writes it into the data folder under
    // config_file_name.
    return write_data_file(files, data_folder, config_file_name, serialize_config(config));
}

}  // namespace quendrel
