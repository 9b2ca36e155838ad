#pragma once
// The rows and summary texts of the settings window, computed from the model.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"
#include "platform/user_folders.h"
#include "tray/hotkey_registration.h"
#include "win/window_rows.h"

namespace quendrel {

std::vector<ProgramRow> program_rows(const std::vector<Program>& programs, const State& state);
std::vector<SetRow> set_rows(UiLanguage language, const Program& program, const State& state,
                             const HotkeyConflicts& conflicts);
std::vector<OriginalRow> original_rows(const UserFolders& user, const Program& program, const State& state);

// What the rows show as missing: a path whose metadata cannot be read through links, as opening it would.
bool missing_on_disk(const std::filesystem::path& path);

// One target beside the version a set gives it (an expanded path), or beside its original.
MappingRow build_mapping_row(const UserFolders& user, const Target& target,
                             const std::optional<std::filesystem::path>& set_path);
std::vector<MappingRow> mapping_rows(const UserFolders& user, const Program& program, const ConfigSet& set);

// The keys of a hotkey as the key caps show them, in `language`.
std::vector<std::string> hotkey_key_names(UiLanguage language, const std::optional<std::string>& hotkey);

struct HotkeySummary {
    std::string text;
    bool ok = false;
};
HotkeySummary hotkey_summary(UiLanguage language, bool facility_present, const HotkeyConflicts& conflicts,
                             const std::vector<Program>& programs);

// How many of the program's targets the set replaces.
std::string mapping_summary(UiLanguage language, const Program& program, const ConfigSet& set);

}  // namespace quendrel
