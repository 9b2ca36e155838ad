#include "settings_ui/set_dialog_rows.h"

#include "app/app_state.h"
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
    const Program& program;
    const Target& target;
};

std::optional<RowTarget> row_target(const AppState& app, int row) {
    if (app.set_dialog.mode == SetDialogState::Mode::Closed || app.set_dialog.is_default || row < 0)
        return std::nullopt;
    const Program* program = find_by_id(app.programs, app.set_dialog.program);
    if (program == nullptr || static_cast<std::size_t>(row) >= program->targets.size()) return std::nullopt;
    return RowTarget{*program, program->targets[static_cast<std::size_t>(row)]};
}

Status<std::string> assign_row_file(FileOps& files, UiLanguage language, AppState& app, int row,
                                    const std::filesystem::path& path) {
    const auto found = row_target(app, row);
    if (!found) return Status<std::string>::failure(entry_not_found_text(language));
    if (auto valid = validate_set_file(files, language, app.programs, found->program.id, found->target.id, path);
        !valid)
        return valid;
    app.set_dialog_draft[found->target.id] = path;
    refresh_dialogs(app);
    return {};
}

Status<std::string> copy_and_assign(FileOps& files, UiLanguage language, AppState& app, int row) {
    const auto found = row_target(app, row);
    if (!found) return Status<std::string>::failure(entry_not_found_text(language));
    const auto copy = copy_original_beside(files, language, found->program, app.state, found->target,
                                           bilingual(language, "Kopie", "Copy"));
    if (!copy) return Status<std::string>::failure(copy.error());
    auto assigned = assign_row_file(files, language, app, row, copy.value());
    // The copy is this command's own file: a copy that cannot serve goes again.
    if (!assigned) (void)remove_path(files, copy.value());
    return assigned;
}

void report(MessageBoxes& boxes, const BoxParent& parent, const Status<std::string>& outcome) {
    if (!outcome) show_error(boxes, parent, outcome.error());
}

}  // namespace

void choose_row_file(AppContext& context, int row, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const auto found = row_target(*app, row);
    if (!found) return;
    const bool folder = found->target.kind == TargetKind::Folder;
    const std::filesystem::path start = parent_of(expand_path(found->target.path));
    app.release();
    const auto chosen = pick_one(
        context.pickers, parent, folder ? PickKind::Folder : PickKind::File,
        folder ? bilingual(context.core.language(), "Ordner für dieses Set wählen", "Choose folder for this set")
               : bilingual(context.core.language(), "Datei für dieses Set wählen", "Choose file for this set"),
        start);
    if (!chosen) return;
    AppStateBorrow again(context.state);
    if (!again) return;
    const auto assigned = assign_row_file(context.core.files, context.core.language(), *again, row, *chosen);
    again.release();
    report(context.boxes, parent, assigned);
}

void copy_original_for_row(AppContext& context, int row, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app || app->set_dialog.is_default) return;
    const auto copied = copy_and_assign(context.core.files, context.core.language(), *app, row);
    app.release();
    report(context.boxes, parent, copied);
}

void reset_row_to_original(AppContext& context, int row) {
    AppStateBorrow app(context.state);
    if (!app) return;
    if (const auto found = row_target(*app, row)) app->set_dialog_draft.erase(found->target.id);
    refresh_dialogs(*app);
}

void open_row_file(AppContext& context, int row) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const auto found = row_target(*app, row);
    if (!found) return;
    const auto chosen = app->set_dialog_draft.find(found->target.id);
    if (chosen != app->set_dialog_draft.end()) open_or_reveal(context, chosen->second, false);
}

}  // namespace quendrel
