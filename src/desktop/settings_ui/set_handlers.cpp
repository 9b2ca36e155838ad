/*
 * Carries out the Config sets page's commands on the selected program's sets. New and edit only
 * fill the set dialog's state and draft and refresh the window. Duplicating changes a copy of the
 * held records, replaces them and saves. Deleting takes the program and set ids and the set's name
 * while the application state is borrowed, releases the state before asking, and hands a plan and
 * a completion to change_at_desk. The plan looks the set up again in the records it is given, and
 * the completion reselects afterwards.
 */
#include "settings_ui/set_handlers.h"

#include <QString>
#include <algorithm>

#include "app/held_records.h"
#include "base/ui_language.h"
#include "base/text_format.h"
#include "model/active_set.h"
#include "model/find_by_id.h"
#include "model/id_counter.h"
#include "paths/stored_path.h"
#include "settings_ui/hotkey_capture.h"
#include "settings_ui/names.h"
#include "settings_ui/saving.h"
#include "settings_ui/selection.h"
#include "settings_ui/program_change.h"
#include "settings_ui/window_refresh.h"
#include "win/settings_window_host.h"

namespace quendrel {
namespace {

std::string no_set_text(UiLanguage language) {
    return bilingual(language, "Kein Configset ausgewählt.", "No config set selected.");
}

// Stores the dialog state and its draft of target id to chosen path, ends any hotkey recording,
// and puts the title and name into the window when one is open. It refreshes both the window and
// the dialogs, so that the dialog's rows are built from the new draft.
void open_set_dialog(AppContext& context, AppState& app, SetDialogState dialog,
                     std::map<Id, std::filesystem::path> draft, const std::string& title, const std::string& name) {
    app.set_dialog = dialog;
    app.set_dialog_draft = std::move(draft);
    end_hotkey_capture(context, app);
    if (app.settings_window) {
        SettingsWindow& window = app.settings_window->window();
        window.set_set_dialog_title(QString::fromStdString(title));
        window.set_set_dialog_name(QString::fromStdString(name));
    }
    refresh_window(context, app);
    refresh_dialogs(context, app);
}

// Works on a copy of the current records and replaces the held ones only once the copy is
// complete. Any failure before that, either no selection or no free id, returns an error and
// leaves the held records unchanged.
Outcome duplicate_selected_set(AppContext& context, AppState& app) {
    Records records = context.records.current();
    const auto selected = selected_program_set_records(records, app);
    if (!selected) return ErrorText{no_set_text(context.core.language())};
    const Program& program = selected->program;
    const ConfigSet& set = selected->set;
    // Advances next_id in the copy, so the new id is kept only if these records are replaced.
    const auto id = take_next_id(context.core.language(), records.config.next_id);
    if (!id) return ErrorText{id.error()};
    // For a set named "Work" in English the proposed name is "Work (Copy)"; unique_set_name
    // settles the name against the program's existing sets.
    const std::string name =
        unique_set_name(program, set.name + " (" + bilingual(context.core.language(), "Kopie", "Copy") + ")");
    const bool is_default = is_default_set(program, set.id);
    // A copy of the default set starts with no files of its own; any other set's file versions are
    // copied.
    ConfigSet copy{id.value(), name, std::nullopt, is_default ? std::vector<Alternative>{} : set.files};
    const Id program_id = program.id;
    std::ranges::find(records.config.programs, program_id, &Program::id)->sets.push_back(std::move(copy));
    context.records.replace(std::move(records));
    end_hotkey_capture(context, app);
    // The new set becomes the selection, so the next refresh shows the copy.
    app.selected_set = id.value();
    app.status = AppStatus::success(
        fill(bilingual(context.core.language(), "Configset „{}“ angelegt", "Config set “{}” created"), {name}));
    // The save's warnings become the outcome; the records were already replaced, whether or not
    // saving warns.
    return Warnings{save_and_report(context, app)};
}

// The set, looked up again by id under the switch lock.
struct SetDeletion {
    // Ids and the name are copied out of the records, so that the plan and the completion can hold
    // them by value after the state is released.
    Id program = 0;
    Id set = 0;
    std::string name;
};

// Deleting the live set puts the program's originals back first.
Result<ProgramChangePlan> plan_deletion(UiLanguage language, const Records& records, const SetDeletion& deletion) {
    // Runs against the records passed in, not the ones seen when the user was asked, so a set
    // deleted meanwhile gives the no-set error.
    const Program* program = find_by_id(records.config.programs, deletion.program);
    if (program == nullptr || find_by_id(program->sets, deletion.set) == nullptr)
        return Result<ProgramChangePlan>::failure(no_set_text(language));
    std::vector<Id> restore;
    // Only when the doomed set is active does every target of the program go in the restore list;
    // an inactive set's deletion restores nothing.
    if (active_set_of(records.state, *program) == deletion.set) {
        for (const Target& target : program->targets) restore.push_back(target.id);
    }
    const Id set_id = deletion.set;
    // The change removes every set with this id from the program's list of sets.
    return ProgramChangePlan{deletion.program, std::move(restore), [set_id](Program& p) {
                                 std::erase_if(p.sets, [set_id](const ConfigSet& s) { return s.id == set_id; });
                             }, {}};
}

// Returns quietly when the state is busy or nothing is selected; errors and the question are shown
// only after the borrow is released.
void delete_selected_set(AppContext& context, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const auto selected = selected_program_set_records(context.records.current(), *app);
    if (!selected) return;
    const SetDeletion deletion{selected->program.id, selected->set.id, selected->set.name};
    const bool is_default = is_default_set(selected->program, deletion.set);
    // Released before any box is shown, so no box is open while the application state is borrowed.
    app.release();
    const UiLanguage language = context.core.language();
    if (is_default) {
        show_error(context.boxes, parent,
                   bilingual(language, "Das Default-Set kann nicht gelöscht werden.", "The Default set cannot be deleted."));
        return;
    }
    const std::string question =
        fill(bilingual(language,
                       "Configset „{}“ löschen?\n\nIst es aktiv, werden vorher die Originaldateien wiederhergestellt. "
                       "Die Dateien des Sets bleiben erhalten.",
                       "Delete config set “{}”?\n\nIf it is active, the original files will be restored first. The "
                       "set's files on disk will not be deleted."),
             {deletion.name});
    // Answering no, or closing the box, leaves everything as it was.
    if (!ask_yes_no(context.boxes, parent, question)) return;
    const auto plan = [language, deletion](Records& records) { return plan_deletion(language, records, deletion); };
    const auto done = [language, deletion](AppContext& context, AppState& app) {
        end_hotkey_capture(context, app);
        const Records& records = context.records.current();
        // After the change, the selection moves to the program's active set, which is the default
        // set when the deleted set was active; if the program itself is gone, the set selection is
        // cleared.
        if (const Program* after = find_by_id(records.config.programs, deletion.program)) {
            app.selected_set = active_set_of(records.state, *after);
        } else {
            app.selected_set.reset();
        }
        app.status = AppStatus::success(
            fill(bilingual(language, "Configset „{}“ gelöscht", "Config set “{}” deleted"), {deletion.name}));
    };
    change_at_desk(context, parent, {plan, done, true});
}

}  // namespace

// Needs a selected program that still exists in the records. The dialog opens in New mode with set
// id 0 and an empty draft, and the proposed name is made unique among the program's sets.
void new_set(AppContext& context) {
    AppStateBorrow app(context.state);
    if (!app || !app->selected_program) return;
    const Program* program = find_by_id(context.records.current().config.programs, *app->selected_program);
    if (program == nullptr) return;
    const std::string name = unique_set_name(*program, bilingual(context.core.language(), "Neues Set", "New Set"));
    open_set_dialog(context, *app, {SetDialogState::Mode::New, 0, program->id, false}, {},
                    bilingual(context.core.language(), "Neues Configset", "New config set"), name);
}

void edit_set(AppContext& context) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const auto selected = selected_program_set_records(context.records.current(), *app);
    if (!selected) return;
    std::map<Id, std::filesystem::path> draft;
    // The draft holds each file version's path expanded against the user folders, keyed by its
    // target; targets without a version are absent from the map.
    for (const Alternative& version : selected->set.files) draft[version.target] = expand_path(context.core.folders, version.path);
    const bool is_default = is_default_set(selected->program, selected->set.id);
    const std::string name = selected->set.name;
    open_set_dialog(context, *app,
                    {SetDialogState::Mode::Edit, selected->set.id, selected->program.id, is_default}, std::move(draft),
                    bilingual(context.core.language(), "Configset bearbeiten", "Edit config set"), name);
}

void set_menu_action(AppContext& context, int action, const BoxParent& parent) {
    if (action == 0) {
        // The state is borrowed only for the duplication and released before the result box is
        // shown.
        AppStateBorrow app(context.state);
        if (!app) return;
        const Outcome outcome = duplicate_selected_set(context, *app);
        app.release();
        show_result(context.boxes, parent, outcome);
    }
    if (action == 1) delete_selected_set(context, parent);
}

}  // namespace quendrel
