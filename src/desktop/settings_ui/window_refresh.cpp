/*
 * Copies the application state into the settings window's properties. refresh_window pushes the
 * general properties first, then the selected program and set, and clears the lists when nothing
 * is selected. refresh_dialogs pushes each dialog's open flag and, while the set dialog is open,
 * its rows built from the draft. Both do nothing without an open window, and neither changes the
 * state they read.
 */
#include "settings_ui/window_refresh.h"

#include <QString>

#include "model/active_set.h"
#include "base/ui_language.h"
#include "model/find_by_id.h"
#include "platform/autostart.h"
#include "settings_ui/row_records.h"
#include "settings_ui/selection.h"
#include "win/settings_window_host.h"

namespace quendrel {
namespace {

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

// Gives the selected program's row in app.programs, or -1 when none is selected or its id is no
// longer listed.
int position_of_program(const AppState& app) {
    if (!app.selected_program) return -1;
    for (std::size_t i = 0; i < app.programs.size(); ++i) {
        if (app.programs[i].id == *app.selected_program) return static_cast<int>(i);
    }
    return -1;
}

// Gives the set's row in the program's list, or 0 when the id is not found.
int position_of_set(const Program& program, Id set_id) {
    for (std::size_t i = 0; i < program.sets.size(); ++i) {
        if (program.sets[i].id == set_id) return static_cast<int>(i);
    }
    return 0;
}

void push_general(const CoreContext& core, const AppState& app, SettingsWindow& window) {
    const UiLanguage language = core.language();
    window.set_ui_english(language == UiLanguage::English);
    // The chosen language setting is passed as its enum value, while set_ui_english follows the
    // language the interface actually uses.
    window.set_language_index(static_cast<int>(app.language));
    window.set_version_text(QString::fromLatin1(QUENDREL_VERSION));
    window.set_programs(program_rows(app.programs, app.state));
    window.set_selected_program_index(position_of_program(app));
    window.set_autostart_enabled(autostart_enabled(core.files, core.folders));
    window.set_status_text(qt_text(app.status.text));
    window.set_status_ok(app.status.ok);
    const HotkeySummary summary =
        hotkey_summary(language, app.hotkey_registration.facility != nullptr, app.hotkey_conflicts, app.programs);
    window.set_hotkey_status_text(qt_text(summary.text));
    window.set_hotkey_status_ok(summary.ok);
}

// Reads two sets of the same program: the active set, which fills the active and default fields,
// and the selected set, which fills the set's own fields, its hotkey and its mapping rows.
void push_selection(const CoreContext& core, const AppState& app, const Program& program, const ConfigSet& set,
                    SettingsWindow& window) {
    const UiLanguage language = core.language();
    const Id active = active_set_of(app.state, program);
    const ConfigSet* active_set = find_by_id(program.sets, active);
    window.set_program_name(qt_text(program.name));
    // An active id that matches no set shows an empty name.
    window.set_active_set_name(qt_text(active_set != nullptr ? active_set->name : std::string()));
    window.set_default_set_active(is_default_set(program, active));
    window.set_default_set_name(qt_text(default_set_of(program).name));
    window.set_config_sets(set_rows(language, program, app.state, app.hotkey_conflicts));
    window.set_selected_set_index(position_of_set(program, set.id));
    window.set_selected_set_name(qt_text(set.name));
    window.set_selected_set_active(set.id == active);
    window.set_selected_set_is_default(is_default_set(program, set.id));
    window.set_mapping_summary(qt_text(mapping_summary(language, program, set)));
    window.set_hotkey_keys(hotkey_key_names(language, set.hotkey));
    // The recording flag is on only while this exact program and set pair is being recorded.
    window.set_hotkey_recording(app.hotkey_capture == SetRef{program.id, set.id});
    const auto conflict = app.hotkey_conflicts.find(set.id);
    window.set_hotkey_message(
        qt_text(conflict != app.hotkey_conflicts.end() ? conflict_text(language, conflict->second) : std::string()));
    window.set_mapping_rows(mapping_rows(core.folders, program, set));
    window.set_original_files(original_rows(core.folders, program, app.state));
}

// Produces one row per target, in target order; a target with a path in the draft shows that path,
// and any other target is built with no path.
std::vector<MappingRow> set_dialog_rows(const UserFolders& user, const AppState& app, const Program& program) {
    std::vector<MappingRow> rows;
    for (const Target& target : program.targets) {
        const auto draft = app.set_dialog_draft.find(target.id);
        rows.push_back(build_mapping_row(
            user, target, draft != app.set_dialog_draft.end() ? std::optional(draft->second) : std::nullopt));
    }
    return rows;
}

}  // namespace

// List models keep the rows that did not change, so views keep their hover and scroll position.
void refresh_window(const CoreContext& core, AppState& app) {
    if (!app.settings_window) return;
    SettingsWindow& window = app.settings_window->window();
    push_general(core, app, window);
    const auto selected = selected_program_set_records(app);
    // Without a selection, the general properties are still current, but the set, mapping and
    // original file lists are emptied.
    if (!selected) {
        window.set_config_sets({});
        window.set_mapping_rows({});
        window.set_original_files({});
        return;
    }
    push_selection(core, app, selected->program, selected->set, window);
}

void refresh_dialogs(const CoreContext& core, AppState& app) {
    if (!app.settings_window) return;
    SettingsWindow& window = app.settings_window->window();
    window.set_program_dialog_open(app.program_dialog.mode != ProgramDialogState::Mode::Closed);
    window.set_set_dialog_open(app.set_dialog.mode != SetDialogState::Mode::Closed);
    window.set_about_open(app.about_open);
    // The open flags are always pushed; rows are rebuilt only while the set dialog is open and its
    // program still exists.
    if (app.set_dialog.mode == SetDialogState::Mode::Closed) return;
    const Program* program = find_by_id(app.programs, app.set_dialog.program);
    if (program == nullptr) return;
    window.set_set_dialog_is_default(app.set_dialog.is_default);
    window.set_set_dialog_rows(set_dialog_rows(core.folders, app, *program));
}

}  // namespace quendrel
