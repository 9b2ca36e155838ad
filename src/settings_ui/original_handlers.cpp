/*
 * Handles the Original files page. Adding picks one folder or any number of files and runs
 * add_original on each inside its own switching command. add_original checks the path, takes a new
 * id, appends the target to the selected program and saves. Removing asks a yes/no question first.
 * Inside a switching command it asks about edited files, borrows the state again, confirms by id
 * that the target still exists and removes it, copying edits back if so answered. Opening and
 * revealing resolve a row to the selected program's target.
 */
#include "settings_ui/original_handlers.h"

#include <algorithm>

#include "app/interactive_activation.h"
#include "base/ui_language.h"
#include "base/text_format.h"
#include "model/active_set.h"
#include "model/find_by_id.h"
#include "model/id_counter.h"
#include "ops/original_check.h"
#include "ops/program_edits.h"
#include "paths/path_display.h"
#include "paths/stored_path.h"
#include "platform/file_pickers.h"
#include "settings_ui/entry_not_found.h"
#include "settings_ui/open_paths.h"
#include "settings_ui/saving.h"
#include "settings_ui/selection.h"
#include "settings_ui/switch_road.h"

namespace quendrel {
namespace {

// Each path gets its own switching command, and add_original_file's loop goes on to the next path
// whatever the outcome of this one.
void add_chosen(AppContext& context, const std::filesystem::path& path, TargetKind kind, const BoxParent& parent) {
    run_switching_command(context, parent, [&](const SwitchSession& session) -> CommandReport {
        AppStateBorrow app(context.state);
        if (!app) return {};
        return {add_original(context, *app, session, path, kind), std::nullopt};
    });
}

// The target, looked up again by id after the questions.
struct Removal {
    Id program = 0;
    Id target = 0;
    Id default_set = 0;
    std::string stored_path;
};

// The program is found again by id, and any of its targets with the stored id counts.
bool still_has_target(const AppState& app, const Removal& removal) {
    const Program* program = find_by_id(app.programs, removal.program);
    return program != nullptr &&
           std::ranges::any_of(program->targets, [&](const Target& t) { return t.id == removal.target; });
}

ChangeOutcome remove_target_now(AppContext& context, AppState& app, const SwitchSession& session,
                                const Removal& removal, bool copy_back) {
    // The target may have gone while the questions were open; the command then fails with the
    // entry-not-found text and changes nothing.
    if (!still_has_target(app, removal))
        return ChangeOutcome::failure({entry_not_found_text(context.core.language()), false});
    auto changed = change_program_files(
        app, session, {removal.program, {removal.target}, copy_back, [&](Program& p) { remove_target(p, removal.target); }});
    // A failure is returned as it is, with no status set and nothing saved.
    if (!changed) return changed;
    app.status = AppStatus::success(fill(bilingual(context.core.language(), "{} entfernt", "Removed {}"),
                                         {display_file_name(expand_path(removal.stored_path))}));
    // The change's notes are returned together with any save failures.
    return save_with_notes(context, app, std::move(changed.value()));
}

void open_or_reveal_original(AppContext& context, int row, bool reveal) {
    AppStateBorrow app(context.state);
    if (!app) return;
    if (const Target* target = selected_program_target(*app, row))
        open_or_reveal(context, expand_path(target->path), reveal);
}

}  // namespace

Outcome add_original(AppContext& context, AppState& app, const SwitchSession& session,
                     const std::filesystem::path& path, TargetKind kind) {
    const auto selected = selected_program_and_set(app);
    if (!selected)
        return ErrorText{bilingual(context.core.language(), "Kein Programm ausgewählt.", "No program selected.")};
    if (auto checked = check_new_original(context.core.language(), app.programs, path); !checked)
        return ErrorText{checked.error()};
    // Works on a copy of the counter, and app.next_id advances only after the change succeeds, so
    // a failed check or change uses up no id.
    Id next_id = app.next_id;
    const auto id = take_next_id(context.core.language(), next_id);
    if (!id) return ErrorText{id.error()};
    // The path is stored in contracted form.
    const Target target{id.value(), contract_path(path), kind};
    auto changed =
        change_program_files(app, session, {selected->program, {}, false, [&](Program& p) { p.targets.push_back(target); }});
    if (!changed) return ErrorText{changed.error().message};
    app.next_id = next_id;
    app.status = AppStatus::success(
        fill(bilingual(context.core.language(), "{} hinzugefügt", "Added {}"), {display_file_name(path)}));
    return Warnings{save_with_notes(context, app, std::move(changed.value()))};
}

void add_original_file(AppContext& context, const BoxParent& parent) {
    // A cancelled chooser returns no paths, so the loop does nothing.
    const auto chosen = pick_files(context.pickers, parent,
                                   bilingual(context.core.language(), "Originaldatei wählen", "Choose original file"));
    for (const auto& path : chosen) add_chosen(context, path, TargetKind::File, parent);
}

void add_original_folder(AppContext& context, const BoxParent& parent) {
    const auto chosen = pick_one(context.pickers, parent, PickKind::Folder,
                                 bilingual(context.core.language(), "Originalordner wählen", "Choose original folder"));
    if (chosen) add_chosen(context, *chosen, TargetKind::Folder, parent);
}

void remove_original_file(AppContext& context, int row, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const Target* target = selected_program_target(*app, row);
    if (target == nullptr) return;
    // Cannot be null: selected_program_target only returns a target when selected_program is set
    // and names an existing program.
    const Program* program = find_by_id(app->programs, *app->selected_program);
    // The stored path is copied for the question and the status text, because target points into
    // state that is released next.
    const Removal removal{program->id, target->id, default_set_of(*program).id, target->path};
    app.release();
    const std::string question =
        fill(bilingual(context.core.language(),
                       "„{}“ aus dem Programm entfernen?\n\nIst ein Configset aktiv, wird vorher das Original "
                       "wiederhergestellt. Die Datei selbst und ihre Versionen bleiben erhalten.",
                       "Remove “{}” from this program?\n\nIf a config set is active, the original will be restored "
                       "first. The file itself and its versions will not be deleted."),
             {removal.stored_path});
    // Answering no ends the handler before any switching starts.
    if (!ask_yes_no(context.boxes, parent, question)) return;
    run_switching_command(context, parent, [&](const SwitchSession& session) -> CommandReport {
        const EditAnswer answer =
            confirm_edited_files(context, parent, removal.program, std::vector<Id>{removal.target});
        if (answer == EditAnswer::Cancel) return {};
        AppStateBorrow again(context.state);
        if (!again) return {};
        // change_report attaches the program and its default set to the outcome.
        return change_report(removal.program, removal.default_set,
                             remove_target_now(context, *again, session, removal, answer == EditAnswer::CopyBack));
    });
}

void open_original_file(AppContext& context, int row) { open_or_reveal_original(context, row, false); }
void show_original_in_explorer(AppContext& context, int row) { open_or_reveal_original(context, row, true); }

}  // namespace quendrel
