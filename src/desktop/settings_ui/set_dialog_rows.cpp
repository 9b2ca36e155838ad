/*
 * Carries out the edit-set dialog's row actions on app.set_dialog_draft, the map from target id to
 * chosen path. A row index resolves to a target through row_target, in the program's target order;
 * a chooser's result is instead resolved again by ids through dialog_target, since the state is
 * released while the chooser is open. Choosing and copying both end in assign_file, which
 * validates a path before it enters the draft; failures are shown as error boxes after the borrow
 * is released.
 */
#include "settings_ui/set_dialog_rows.h"

#include "app/app_state.h"
#include "app/held_records.h"
#include "app/ui_post.h"
#include "base/ui_language.h"
#include "model/find_by_id.h"
#include "model/set_file_check.h"
#include "ops/version_copy.h"
#include "paths/path_parts.h"
#include "paths/stored_path.h"
#include "platform/file_pickers.h"
#include "settings_ui/entry_not_found.h"
#include "settings_ui/open_paths.h"
#include "settings_ui/selection.h"
#include "settings_ui/window_refresh.h"
#include "switcher/file_tree.h"

namespace quendrel {
namespace {

// The dialog's program and the target at `row`; nothing when the dialog is closed, edits the Default
// set, or the row is out of range.
struct RowTarget {
    // References into the records passed to row_target or dialog_target; valid only while those
    // records live.
    const Program& program;
    const Target& target;
};

// A negative row, a row past the last target, a closed dialog or the Default set's dialog all give
// nothing.
std::optional<RowTarget> row_target(const Records& records, const AppState& app, int row) {
    if (app.set_dialog.mode == SetDialogState::Mode::Closed || app.set_dialog.is_default || row < 0)
        return std::nullopt;
    const Program* program = find_by_id(records.config.programs, app.set_dialog.program);
    if (program == nullptr || static_cast<std::size_t>(row) >= program->targets.size()) return std::nullopt;
    return RowTarget{*program, program->targets[static_cast<std::size_t>(row)]};
}

// A row's target once a chooser has closed: looked up again by the ids it had, as rows may have
// changed meanwhile.
struct RowIds {
    Id program = 0;
    Id target = 0;
};

std::optional<RowTarget> dialog_target(const Records& records, const AppState& app, RowIds ids) {
    // A dialog that now edits another program rejects the pick, so it cannot land in that
    // program's draft.
    if (app.set_dialog.mode == SetDialogState::Mode::Closed || app.set_dialog.is_default ||
        app.set_dialog.program != ids.program)
        return std::nullopt;
    const Program* program = find_by_id(records.config.programs, ids.program);
    const Target* target = program == nullptr ? nullptr : find_by_id(program->targets, ids.target);
    if (target == nullptr) return std::nullopt;
    return RowTarget{*program, *target};
}

Status<std::string> assign_file(AppContext& context, AppState& app, RowIds ids, const std::filesystem::path& path) {
    const CoreContext& core = context.core;
    const UiLanguage language = core.language();
    const Records& records = context.records.current();
    const auto found = dialog_target(records, app, ids);
    // A stale row is reported with the entry-not-found text rather than ignored.
    if (!found) return Status<std::string>::failure(entry_not_found_text(language));
    if (auto valid =
            validate_set_file(core.files, language, core.folders, records.config.programs, ids.program, ids.target,
                          path);
        !valid)
        return valid;
    // Choosing again for the same target replaces the earlier choice, and the dialogs redraw to
    // show it.
    app.set_dialog_draft[ids.target] = path;
    refresh_dialogs(context, app);
    return {};
}

Status<std::string> copy_and_assign(AppContext& context, AppState& app, int row) {
    const CoreContext& core = context.core;
    const UiLanguage language = core.language();
    const Records& records = context.records.current();
    const auto found = row_target(records, app, row);
    if (!found) return Status<std::string>::failure(entry_not_found_text(language));
    // The copy is made beside the original with the localised label "Kopie" or "Copy".
    const auto copy = copy_original_beside(core.files, language, core.folders, found->program, records.state,
                                           found->target, bilingual(language, "Kopie", "Copy"));
    if (!copy) return Status<std::string>::failure(copy.error());
    auto assigned = assign_file(context, app, {found->program.id, found->target.id}, copy.value());
    // The copy is this command's own file: a copy that cannot serve goes again.
    if (!assigned) (void)remove_path(core.files, copy.value());
    return assigned;
}

// Success shows nothing; only a failure opens an error box.
void report(MessageBoxes& boxes, const BoxParent& parent, const Status<std::string>& outcome) {
    if (!outcome) show_error(boxes, parent, outcome.error());
}

// What the user picked goes into the row it was picked for. A record busy at that moment (other work
// ran while the chooser was open) takes it a moment later: the pick is never dropped.
void assign_picked_file(AppContext& context, RowIds ids, const std::filesystem::path& picked, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) {
        // Retried after busy_retry_ms until the state can be borrowed; the retry reports through a
        // default BoxParent.
        context.posts.post_later(busy_retry_ms,
                                 [&context, ids, picked] { assign_picked_file(context, ids, picked, BoxParent()); });
        return;
    }
    const auto assigned = assign_file(context, *app, ids, picked);
    // Released before reporting, so the state is free while the error box is shown.
    app.release();
    report(context.boxes, parent, assigned);
}

}  // namespace

void choose_row_file(AppContext& context, int row, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const auto found = row_target(context.records.current(), *app, row);
    if (!found) return;
    const bool folder = found->target.kind == TargetKind::Folder;
    // The chooser starts in the folder that holds the target's live path.
    const std::filesystem::path start = parent_of(expand_path(context.core.folders, found->target.path));
    const RowIds ids{found->program.id, found->target.id};
    // The borrow ends before the chooser opens so other work can use the state meanwhile, which is
    // why the pick is resolved again by ids.
    app.release();
    const auto chosen = pick_one(
        context.pickers, parent, folder ? PickKind::Folder : PickKind::File,
        folder ? bilingual(context.core.language(), "Ordner für dieses Set wählen", "Choose folder for this set")
               : bilingual(context.core.language(), "Datei für dieses Set wählen", "Choose file for this set"),
        start);
    // A cancelled chooser gives nothing and leaves the draft untouched.
    if (chosen) assign_picked_file(context, ids, *chosen, parent);
}

void copy_original_for_row(AppContext& context, int row, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app || app->set_dialog.is_default) return;
    const auto copied = copy_and_assign(context, *app, row);
    app.release();
    report(context.boxes, parent, copied);
}

void reset_row_to_original(AppContext& context, int row) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const auto found = row_target(context.records.current(), *app, row);
    // Removing the draft entry is what returns a row to its original; a stale row changes nothing,
    // but the dialogs still redraw.
    if (found) app->set_dialog_draft.erase(found->target.id);
    refresh_dialogs(context, *app);
}

void open_row_file(AppContext& context, int row) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const auto found = row_target(context.records.current(), *app, row);
    if (!found) return;
    // Only a row with a chosen version opens anything; a row on its original does nothing.
    const auto chosen = app->set_dialog_draft.find(found->target.id);
    if (chosen != app->set_dialog_draft.end()) open_or_reveal(context, chosen->second, false);
}

}  // namespace quendrel
