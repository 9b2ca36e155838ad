/*
 * Turns the model's programs, sets and targets into the plain row records and summary texts the
 * settings window lists, changing nothing. Each row function walks one list in its stored order,
 * so row i matches element i of the programs, sets or targets. The active set always comes from
 * the state through active_set_of, and every disk check goes through missing_on_disk.
 */
#include "settings_ui/row_records.h"

#include <algorithm>

#include "app/activation_lookup.h"
#include "model/active_set.h"
#include "base/ui_language.h"
#include "model/find_by_id.h"
#include "paths/path_display.h"
#include "paths/stored_path.h"
#include "settings_ui/selection.h"
#include "tray/hotkey_text.h"

namespace quendrel {
namespace {

// Empty when the active id names no set of the program, so the row then shows no set name.
std::string active_set_name(const State& state, const Program& program) {
    const ConfigSet* set = find_by_id(program.sets, active_set_of(state, program));
    return set != nullptr ? set->name : std::string();
}

// First alternative of the set whose target matches; null means the set leaves that target on its
// original.
const Alternative* alternative_for(const ConfigSet& set, Id target) {
    const auto found = std::find_if(set.files.begin(), set.files.end(), [target](const Alternative& a) { return a.target == target; });
    return found == set.files.end() ? nullptr : &*found;
}

// The set that holds a set id, searched through all programs in order.
const ConfigSet* find_set_anywhere(const std::vector<Program>& programs, Id set_id) {
    for (const Program& program : programs) {
        if (const ConfigSet* set = find_by_id(program.sets, set_id)) return set;
    }
    return nullptr;
}

}  // namespace

bool missing_on_disk(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload reports a failed status, such as a denied path, instead of throwing,
    // and that counts as missing too; status follows symlinks, so a link to nothing is also
    // missing.
    const auto status = std::filesystem::status(path, error);
    return error || !std::filesystem::exists(status);
}

std::vector<ProgramRow> program_rows(const std::vector<Program>& programs, const State& state) {
    std::vector<ProgramRow> rows;
    for (const Program& program : programs) {
        // The third field is whether the program's active set is its default set.
        rows.push_back({active_set_name(state, program), program.name,
                        is_default_set(program, active_set_of(state, program))});
    }
    return rows;
}

std::vector<SetRow> set_rows(UiLanguage language, const Program& program, const State& state,
                             const HotkeyConflicts& conflicts) {
    const Id active = active_set_of(state, program);
    std::vector<SetRow> rows;
    for (const ConfigSet& set : program.sets) {
        // A set in the conflicts map is flagged in any case, but only a set that has a hotkey gets
        // the suffix on its hotkey text.
        const bool in_use = conflicts.contains(set.id);
        std::string hotkey_text;
        if (set.hotkey) {
            hotkey_text = format_hotkey(language, *set.hotkey);
            if (in_use) hotkey_text += " " + bilingual(language, "(belegt)", "(in use)");
        }
        rows.push_back({hotkey_text, set.name, set.id == active, in_use});
    }
    return rows;
}

std::vector<OriginalRow> original_rows(const UserFolders& user, const Program& program, const State& state) {
    const Id active = active_set_of(state, program);
    // With the default set active, active_set stays null, so no target counts as replaced and
    // every row's set-name column is empty.
    const ConfigSet* active_set = is_default_set(program, active) ? nullptr : find_by_id(program.sets, active);
    std::vector<OriginalRow> rows;
    for (const Target& target : program.targets) {
        const std::filesystem::path live = expand_path(user, target.path);
        const bool replaced = active_set != nullptr && alternative_for(*active_set, target.id) != nullptr;
        // The set name is filled only when the active non-default set has an alternative for this
        // target; the next flag is true when the live path exists.
        rows.push_back({display_parent(user, live), display_file_name(live), replaced ? active_set->name : std::string(),
                        !missing_on_disk(live), target.kind == TargetKind::Folder});
    }
    return rows;
}

MappingRow build_mapping_row(const UserFolders& user, const Target& target,
                             const std::optional<std::filesystem::path>& set_path) {
    const std::filesystem::path live = expand_path(user, target.path);
    MappingRow row;
    row.original_folder = display_parent(user, live);
    row.original_file_name = display_file_name(live);
    row.is_folder = target.kind == TargetKind::Folder;
    // Without set_path, the set fields keep MappingRow's own defaults, so the row shows the
    // original alone.
    row.original_missing = missing_on_disk(live);
    if (set_path) {
        row.set_folder = display_parent(user, *set_path);
        row.set_file_name = display_file_name(*set_path);
        row.set_file_missing = missing_on_disk(*set_path);
        row.uses_original = false;
        // same_folder compares the displayed folder texts through names_match, not the raw paths.
        row.same_folder = names_match(row.original_folder, row.set_folder);
    }
    return row;
}

std::vector<MappingRow> mapping_rows(const UserFolders& user, const Program& program, const ConfigSet& set) {
    const bool default_set = is_default_set(program, set.id);
    std::vector<MappingRow> rows;
    for (const Target& target : program.targets) {
        std::optional<std::filesystem::path> set_path;
        // The default set is given no alternatives even if its files list holds some, so each of
        // its rows shows the original.
        const Alternative* alternative = default_set ? nullptr : alternative_for(set, target.id);
        if (alternative != nullptr) set_path = expand_path(user, alternative->path);
        rows.push_back(build_mapping_row(user, target, set_path));
    }
    return rows;
}

std::vector<std::string> hotkey_key_names(UiLanguage language, const std::optional<std::string>& hotkey) {
    if (!hotkey) return {};
    return hotkey_display_tokens(language, *hotkey);
}

HotkeySummary hotkey_summary(UiLanguage language, bool facility_present, const HotkeyConflicts& conflicts,
                             const std::vector<Program>& programs) {
    // Checks run in order: no facility, no conflicts, one conflict, several. ok is true only when
    // the facility is present and nothing conflicts.
    if (!facility_present)
        return {bilingual(language, "Globale Hotkeys nicht verfügbar", "Global hotkeys unavailable"), false};
    if (conflicts.empty())
        return {bilingual(language, "Tray und Hotkeys verfügbar", "Tray and hotkeys available"), true};
    if (conflicts.size() == 1) {
        // A single conflict names its set when some program still holds that id, e.g. a conflict
        // on set "Work" reads "1 hotkey in use (Work)".
        const ConfigSet* set = find_set_anywhere(programs, conflicts.begin()->first);
        if (set == nullptr) return {bilingual(language, "1 Hotkey belegt", "1 hotkey in use"), false};
        return {bilingual(language, "1 Hotkey belegt (" + set->name + ")", "1 hotkey in use (" + set->name + ")"),
                false};
    }
    // Two or more conflicts give only the count, e.g. 3 gives "3 hotkeys in use".
    const std::string count = std::to_string(conflicts.size());
    return {bilingual(language, count + " Hotkeys belegt", count + " hotkeys in use"), false};
}

std::string mapping_summary(UiLanguage language, const Program& program, const ConfigSet& set) {
    if (is_default_set(program, set.id))
        return bilingual(language, "Verwendet alle Originaldateien", "Uses all original files");
    // replaced is the number of alternatives the set holds, compared against the number of
    // targets.
    const std::size_t targets = program.targets.size();
    const std::size_t replaced = set.files.size();
    if (targets == 0) return bilingual(language, "Keine Originaldateien", "No original files");
    if (replaced == 0) return bilingual(language, "Alle Einträge bleiben original", "All entries stay original");
    // Only the exact 1-of-1 case takes the singular; 1 of 3 falls through to the plural, "1 of 3
    // entries replaced".
    if (replaced == 1 && targets == 1)
        return bilingual(language, "1 von 1 Eintrag wird ersetzt", "1 of 1 entry replaced");
    const std::string a = std::to_string(replaced);
    const std::string t = std::to_string(targets);
    return bilingual(language, a + " von " + t + " Einträgen werden ersetzt", a + " of " + t + " entries replaced");
}

}  // namespace quendrel
