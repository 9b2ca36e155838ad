/*
 * Handles the program list: the New and Rename dialog, deletion and the program menu. Dialog edits
 * are made on a copy of the current records, which replaces the held records only after the edit
 * succeeds and is then saved. Deletion goes through change_at_desk instead, with a plan that
 * restores the program's targets before it removes the program. Opening the dialog ends a running
 * hotkey recording and fills the window's dialog fields before refresh_dialogs runs.
 */
#include "settings_ui/program_handlers.h"

#include <QString>
#include <algorithm>

#include "app/held_records.h"
#include "base/ui_language.h"
#include "base/text_format.h"
#include "model/active_set.h"
#include "model/find_by_id.h"
#include "model/id_counter.h"
#include "ops/program_edits.h"
#include "settings_ui/hotkey_capture.h"
#include "settings_ui/names.h"
#include "settings_ui/saving.h"
#include "settings_ui/selection.h"
#include "settings_ui/program_change.h"
#include "settings_ui/window_refresh.h"
#include "win/settings_window_host.h"

namespace quendrel {
namespace {

// Index of the program tab that the window switches to after a program is created.
constexpr int original_files_tab = 1;

void open_program_dialog(AppContext& context, AppState& app, ProgramDialogState dialog, const std::string& title,
                         const std::string& name) {
    end_hotkey_capture_for_view(context, app);
    app.program_dialog = dialog;
    if (app.settings_window) {
        SettingsWindow& window = app.settings_window->window();
        window.set_program_dialog_title(QString::fromStdString(title));
        window.set_program_dialog_name(QString::fromStdString(name));
    }
    refresh_dialogs(context, app);
}

// Nothing happens without a selected program, or when its id is no longer in the records.
void open_rename_dialog(AppContext& context) {
    AppStateBorrow app(context.state);
    if (!app || !app->selected_program) return;
    const Program* program = find_by_id(context.records.current().config.programs, *app->selected_program);
    if (program == nullptr) return;
    open_program_dialog(context, *app, {ProgramDialogState::Mode::Rename, program->id},
                        bilingual(context.core.language(), "Programm umbenennen", "Rename program"), program->name);
}

// Adds the program with its Default set and selects it; the status names it.
Status<std::string> create_program(UiLanguage language, Records& records, AppState& app, const std::string& name) {
    // Both ids or neither: the counter moves only when the second one is there too.
    Id next_id = records.config.next_id;
    // take_next_id works on the local copy, so a failure of the second call returns with
    // records.config.next_id unchanged.
    const auto program = take_next_id(language, next_id);
    if (!program) return Status<std::string>::failure(program.error());
    const auto default_id = take_next_id(language, next_id);
    if (!default_id) return Status<std::string>::failure(default_id.error());
    records.config.next_id = next_id;
    // The new program is appended last, with the Default set built by new_program, and the
    // selection moves to it and that set.
    records.config.programs.push_back(new_program(program.value(), default_id.value(), name));
    app.selected_program = program.value();
    app.selected_set = default_id.value();
    if (app.settings_window) app.settings_window->window().set_program_tab(original_files_tab);
    app.status =
        AppStatus::success(fill(bilingual(language, "Programm „{}“ angelegt", "Program “{}” created"), {name}));
    return {};
}

// Fails only when the id is no longer in the records; the caller has already checked the name.
Status<std::string> rename_program(UiLanguage language, Records& records, AppState& app, Id id,
                                   const std::string& name) {
    Program* program = find_by_id(records.config.programs, id);
    if (program == nullptr)
        return Status<std::string>::failure(bilingual(language, "Programm nicht gefunden.", "Program not found."));
    program->name = name;
    app.status =
        AppStatus::success(fill(bilingual(language, "Programm in „{}“ umbenannt", "Program renamed to “{}”"), {name}));
    return {};
}

// The dialog's name applied; the messages of saving, or why nothing changed.
Outcome apply_program_dialog(AppContext& context, AppState& app, const std::string& text) {
    // Copied, because app.program_dialog is reset further down.
    const ProgramDialogState dialog = app.program_dialog;
    const bool renaming = dialog.mode == ProgramDialogState::Mode::Rename;
    // A copy: edits go here and reach the held records through replace only after they succeed, so
    // a failed edit leaves the held records untouched.
    Records records = context.records.current();
    // On rename the program's own id is excepted, so renaming "notes" to "Notes" passes even
    // though names_equal ignores case.
    const auto name = checked_program_name(context.core.language(), records.config.programs, text,
                                           renaming ? std::optional(dialog.program) : std::nullopt);
    if (!name) return ErrorText{name.error()};
    // When the dialog is already closed, nothing is applied and the outcome is empty, even after
    // the name passed.
    if (dialog.mode == ProgramDialogState::Mode::Closed) return std::monostate{};
    const auto applied = renaming ? rename_program(context.core.language(), records, app, dialog.program, name.value())
                                  : create_program(context.core.language(), records, app, name.value());
    if (!applied) return ErrorText{applied.error()};
    context.records.replace(std::move(records));
    // The dialog closes only on success; after an error, program_dialog stays set.
    app.program_dialog = {};
    return Warnings{save_and_report(context, app)};
}

// Used after a deletion: it ends any recording and selects the first program with its active set,
// or clears both when no program is left.
void select_first_program(AppContext& context, AppState& app) {
    end_hotkey_capture(context, app);
    const Records& records = context.records.current();
    if (records.config.programs.empty()) {
        app.selected_program.reset();
        app.selected_set.reset();
        return;
    }
    app.selected_program = records.config.programs.front().id;
    app.selected_set = active_set_of(records.state, records.config.programs.front());
}

// Puts the program's originals back, then removes it, with its entry in the state.
Result<ProgramChangePlan> plan_removal(UiLanguage language, const Records& records, Id id) {
    const Program* program = find_by_id(records.config.programs, id);
    if (program == nullptr)
        return Result<ProgramChangePlan>::failure(bilingual(language, "Programm nicht gefunden.", "Program not found."));
    std::vector<Id> targets;
    // Every target goes in the restore list; the edit then clears the targets, and the final step
    // erases the program and its entry in state.active.
    for (const Target& target : program->targets) targets.push_back(target.id);
    return ProgramChangePlan{id, std::move(targets), [](Program& p) { p.targets.clear(); }, [id](Records& after) {
                                 std::erase_if(after.config.programs, [id](const Program& p) { return p.id == id; });
                                 after.state.active.erase(id);
                             }};
}

void delete_program(AppContext& context, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app || !app->selected_program) return;
    const Program* program = find_by_id(context.records.current().config.programs, *app->selected_program);
    if (program == nullptr) return;
    const Id id = program->id;
    // The name is copied because the pointer into the records is not used after the borrow is
    // released.
    const std::string name = program->name;
    const UiLanguage language = context.core.language();
    const std::string question =
        fill(bilingual(language,
                       "Programm „{}“ löschen?\n\nIst ein Configset aktiv, werden vorher die Originaldateien "
                       "wiederhergestellt. Alle Dateien bleiben erhalten, nur der Eintrag in Quendrel wird entfernt.",
                       "Delete program “{}”?\n\nIf a config set is active, the original files will be restored "
                       "first. All files on disk remain untouched; only the entry in Quendrel is removed."),
             {name});
    app.release();
    // When the answer is no, the desk is not called.
    if (!ask_yes_no(context.boxes, parent, question)) return;
    const auto plan = [language, id](Records& records) { return plan_removal(language, records, id); };
    const auto done = [language, name](AppContext& context, AppState& app) {
        // done runs after take_report_records, so select_first_program already sees records
        // without the deleted program.
        select_first_program(context, app);
        app.status = AppStatus::success(fill(bilingual(language, "Programm „{}“ gelöscht", "Program “{}” deleted"), {name}));
    };
    // true: denied access offers the elevated reset.
    change_at_desk(context, parent, {plan, done, true});
}

}  // namespace

// Opens the dialog in New mode with an empty name; the program id 0 is not read on the create
// path.
void new_program(AppContext& context) {
    AppStateBorrow app(context.state);
    if (!app) return;
    open_program_dialog(context, *app, {ProgramDialogState::Mode::New, 0},
                        bilingual(context.core.language(), "Neues Programm", "New program"), "");
}

// Menu indices: 0 renames, 1 deletes, and any other index does nothing.
void program_menu_action(AppContext& context, int action, const BoxParent& parent) {
    if (action == 0) open_rename_dialog(context);
    if (action == 1) delete_program(context, parent);
}

void save_program_dialog(AppContext& context, const std::string& name, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) return;
    // The outcome is worked out with the state held, and the box is shown after release.
    const Outcome outcome = apply_program_dialog(context, *app, name);
    app.release();
    show_result(context.boxes, parent, outcome);
}

// Closes the dialog without applying its name.
void close_program_dialog(AppContext& context) {
    AppStateBorrow app(context.state);
    if (!app) return;
    app->program_dialog = {};
    refresh_dialogs(context, *app);
}

}  // namespace quendrel
