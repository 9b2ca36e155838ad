/*
 * Ends the set dialog by saving or closing it. save_set_dialog runs inside a switching command: it
 * works out which live targets the save would change, asks about their edits with the state
 * released, then borrows the state again and hands the answer to apply_set_dialog.
 * apply_set_dialog checks the name, the chosen versions and the changed targets, takes the dialog
 * and its draft out of the state, and stores the set through change_program_files. If storing
 * fails, both are put back so the dialog stays as it was. close_set_dialog drops the dialog and
 * its draft without touching any file.
 */
#include "settings_ui/set_dialog_saving.h"

#include "app/interactive_activation.h"
#include "base/ui_language.h"
#include "base/text_format.h"
#include "model/active_set.h"
#include "model/find_by_id.h"
#include "model/id_counter.h"
#include "model/set_file_check.h"
#include "ops/program_edits.h"
#include "settings_ui/names.h"
#include "settings_ui/row_records.h"
#include "settings_ui/saving.h"
#include "settings_ui/selection.h"
#include "settings_ui/switch_road.h"
#include "settings_ui/window_refresh.h"
#include "switcher/changed_mappings.h"

namespace quendrel {
namespace {

std::string no_dialog_text(UiLanguage language) {
    return bilingual(language, "Kein Dialog geöffnet.", "No dialog open.");
}

// The chosen versions may have changed on disk since they were chosen. One that is gone is kept as it
// is: its row shows it missing, and a rename must not wait for it.
Status<std::string> check_choices(FileOps& files, UiLanguage language, const AppState& app, const Program& program) {
    // A dialog for the default set stores no chosen versions (apply_set_dialog leaves `files`
    // empty), so nothing is checked.
    if (app.set_dialog.is_default) return {};
    for (const Target& target : program.targets) {
        const auto chosen = app.set_dialog_draft.find(target.id);
        if (chosen == app.set_dialog_draft.end() || missing_on_disk(chosen->second)) continue;
        // The first choice that fails validation ends the check with its error, and later targets
        // are not looked at.
        if (auto valid = validate_set_file(files, language, app.programs, program.id, target.id, chosen->second);
            !valid)
            return valid;
    }
    return {};
}

// `asked` lists the targets the edit question was about, and whether their edits are to be kept.
Outcome apply_set_dialog(AppContext& context, AppState& app, const SwitchSession& session, const std::string& text,
                         const std::vector<Id>& asked, bool copy_edits_back) {
    // Checks run in this order, each with its own error: empty name, closed dialog, vanished
    // program, a name refused by checked_set_name, an invalid chosen version, and a set that
    // vanished.
    const bool editing = app.set_dialog.mode == SetDialogState::Mode::Edit;
    if (trimmed_name(text).empty())
        return ErrorText{bilingual(context.core.language(), "Bitte einen Namen eingeben.", "Please enter a name.")};
    if (app.set_dialog.mode == SetDialogState::Mode::Closed) return ErrorText{no_dialog_text(context.core.language())};
    const Program* program = find_by_id(app.programs, app.set_dialog.program);
    if (program == nullptr)
        return ErrorText{bilingual(context.core.language(), "Programm nicht gefunden.", "Program not found.")};
    const auto name = checked_set_name(context.core.language(), *program, text,
                                       editing ? std::optional(app.set_dialog.set) : std::nullopt);
    if (!name) return ErrorText{name.error()};
    if (auto valid = check_choices(context.core.files, context.core.language(), app, *program); !valid)
        return ErrorText{valid.error()};
    const auto changed = set_dialog_changed_targets(app);
    if (!changed) return ErrorText{no_dialog_text(context.core.language())};
    // Targets that changed while the question was open had nobody asked: their edits are kept.
    if (changed->targets != asked) copy_edits_back = true;
    // The id counter is advanced on a copy and written back only after the files were stored, so a
    // failed save uses up no id.
    Id next_id = app.next_id;
    Id set_id = app.set_dialog.set;
    if (!editing) {
        const auto id = take_next_id(context.core.language(), next_id);
        if (!id) return ErrorText{id.error()};
        set_id = id.value();
    }
    // Taken out while the files change, put back when nothing could change.
    const SetDialogState dialog = std::exchange(app.set_dialog, SetDialogState{});
    std::map<Id, std::filesystem::path> draft = std::exchange(app.set_dialog_draft, {});
    std::optional<std::vector<Alternative>> files;
    // For the default set `files` stays empty, so store_set gets no versions.
    if (!dialog.is_default) files = versions_from_choices(program->targets, draft);
    auto stored = change_program_files(app, session, {dialog.program, changed->targets, copy_edits_back, [&](Program& p) {
                                                 store_set(p, set_id, name.value(), files);
                                             }});
    // The dialog and its draft are put back and the dialogs redrawn, so the user can correct the
    // input and save again.
    if (!stored) {
        app.set_dialog = dialog;
        app.set_dialog_draft = std::move(draft);
        refresh_dialogs(app);
        return ErrorText{stored.error().message};
    }
    app.next_id = next_id;
    app.selected_set = set_id;
    app.status = AppStatus::success(fill(
        bilingual(context.core.language(), "Configset „{}“ gespeichert", "Config set “{}” saved"), {name.value()}));
    // The change's notes go through save_with_notes, and its result is shown as warnings.
    return Warnings{save_with_notes(context, app, std::move(stored.value()))};
}

}  // namespace

std::optional<ChangedTargets> set_dialog_changed_targets(const AppState& app) {
    if (app.set_dialog.mode == SetDialogState::Mode::Closed) return std::nullopt;
    const Program* program = find_by_id(app.programs, app.set_dialog.program);
    if (program == nullptr) return std::nullopt;
    const bool editing = app.set_dialog.mode == SetDialogState::Mode::Edit;
    // Only an edit of the program's active set touches live files. A new set, or an edit of an
    // inactive one, reports no changed targets, so no edit question is asked.
    if (!editing || active_set_of(app.state, *program) != app.set_dialog.set) return ChangedTargets{program->id, {}};
    const ConfigSet* set = find_by_id(program->sets, app.set_dialog.set);
    if (set == nullptr) return std::nullopt;
    return ChangedTargets{program->id, changed_mappings(program->targets, app.set_dialog_draft, *set)};
}

void save_set_dialog(AppContext& context, const std::string& name, const BoxParent& parent) {
    run_switching_command(context, parent, [&](const SwitchSession& session) -> CommandReport {
        AppStateBorrow app(context.state);
        // A busy state ends the command with nothing to report.
        if (!app) return {};
        const auto changed = set_dialog_changed_targets(*app);
        // The state is not held while the user answers the question box; it is borrowed again
        // afterwards, and apply_set_dialog compares the targets asked about with those changed by
        // then.
        app.release();
        if (!changed) return {};
        EditAnswer answer = EditAnswer::GoOn;
        if (!changed->targets.empty()) {
            answer = confirm_edited_files(context, parent, changed->program, changed->targets);
            // Cancel leaves the dialog and all files as they were.
            if (answer == EditAnswer::Cancel) return {};
        }
        AppStateBorrow again(context.state);
        if (!again) return {};
        return {apply_set_dialog(context, *again, session, name, changed->targets, answer == EditAnswer::CopyBack),
                std::nullopt};
    });
}

void close_set_dialog(AppContext& context) {
    AppStateBorrow app(context.state);
    // A busy state leaves the dialog open.
    if (!app) return;
    app->set_dialog = {};
    app->set_dialog_draft.clear();
    refresh_dialogs(*app);
}

}  // namespace quendrel
