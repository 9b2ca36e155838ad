/*
 * Handles the mapping table of the selected set, where a row index picks a target of the selected
 * program. Opening or revealing uses either the target's original path or the selected set's file
 * for that target. Reassigning asks a chooser for a replacement. Inside a switching command it
 * then asks about edited files if the set is live, borrows the state again and assigns the new
 * version. The state is released before every chooser and looked up again by id afterwards, since
 * it may change while the chooser is open.
 */
#include "settings_ui/mapping_handlers.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/interactive_activation.h"
#include "base/ui_language.h"
#include "base/text_format.h"
#include "model/active_set.h"
#include "model/find_by_id.h"
#include "model/set_file_check.h"
#include "ops/program_edits.h"
#include "paths/path_display.h"
#include "paths/path_parts.h"
#include "paths/stored_path.h"
#include "platform/file_pickers.h"
#include "settings_ui/open_paths.h"
#include "settings_ui/saving.h"
#include "settings_ui/selection.h"
#include "settings_ui/switch_road.h"

namespace quendrel {
namespace {

enum class Side { Original, Version };

// row indexes program.targets; a negative or too-large row gives nullptr, so a stale row does
// nothing.
const Target* target_at(const Program& program, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= program.targets.size()) return nullptr;
    return &program.targets[static_cast<std::size_t>(row)];
}

void open_or_reveal_mapping(AppContext& context, int row, Side side, bool reveal) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const auto selected = selected_program_set_records(*app);
    const Target* target = selected ? target_at(selected->program, row) : nullptr;
    if (target == nullptr) return;
    if (side == Side::Original) return open_or_reveal(context, expand_path(target->path), reveal);
    const auto& files = selected->set.files;
    // The set's version is the Alternative whose target matches the row's target id; if the set
    // has none, nothing is opened and nothing is reported.
    const auto version = std::ranges::find(files, target->id, &Alternative::target);
    if (version != files.end()) open_or_reveal(context, expand_path(version->path), reveal);
}

// Ids, not pointers, because the state is released and borrowed again between the chooser, the
// question and the change.
struct Reassignment {
    Id program = 0;
    Id set = 0;
    Id target = 0;
    bool asked_about_edits = false;
    bool copy_edits_back = false;
};

// With the state borrowed again after the chooser and the question.
Outcome reassign_now(AppContext& context, AppState& app, const SwitchSession& session, const Reassignment& change,
                     const std::filesystem::path& chosen) {
    // Validated against the state as it is after the chooser, not as it was when the row was
    // clicked.
    if (auto valid = validate_set_file(context.core.files, context.core.language(), app.programs, change.program,
                                       change.target, chosen);
        !valid)
        return ErrorText{valid.error()};
    const Program* program = find_by_id(app.programs, change.program);
    // Whether the set is active is read again here, because it may have changed during the chooser
    // or the question.
    const bool active = program != nullptr && active_set_of(app.state, *program) == change.set;
    std::vector<Id> restore;
    // The target is listed in restore only when the set is active; otherwise the list stays empty.
    if (active) restore.push_back(change.target);
    // A set that became active while the chooser was open had nobody asked: its edits are kept.
    const bool copy_back = active && (change.copy_edits_back || !change.asked_about_edits);
    // Stored in contracted form, as the model keeps paths.
    const std::string stored = contract_path(chosen);
    auto changed = change_program_files(app, session, {change.program, restore, copy_back, [&](Program& p) {
                                                  assign_version(p, change.set, change.target, stored);
                                              }});
    // A failed change sets no status and saves nothing.
    if (!changed) return ErrorText{changed.error().message};
    app.status = AppStatus::success(
        fill(bilingual(context.core.language(), "{} neu zugeordnet", "Reassigned {}"), {display_file_name(chosen)}));
    // Notes from the change plus any save failures go back as warnings.
    return Warnings{save_with_notes(context, app, std::move(changed.value()))};
}

}  // namespace

void open_mapped_original(AppContext& context, int row) { open_or_reveal_mapping(context, row, Side::Original, false); }
void show_mapped_original_in_explorer(AppContext& context, int row) {
    open_or_reveal_mapping(context, row, Side::Original, true);
}
void open_set_version(AppContext& context, int row) { open_or_reveal_mapping(context, row, Side::Version, false); }
void show_set_version_in_explorer(AppContext& context, int row) {
    open_or_reveal_mapping(context, row, Side::Version, true);
}

void reassign_set_version(AppContext& context, int row, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const auto selected = selected_program_set_records(*app);
    // The default set cannot be reassigned; the handler returns without a box.
    if (!selected || is_default_set(selected->program, selected->set.id)) return;
    const Target* target = target_at(selected->program, row);
    if (target == nullptr) return;
    Reassignment change{selected->program.id, selected->set.id, target->id};
    const bool folder = target->kind == TargetKind::Folder;
    // The chooser starts in the folder that holds the current original.
    const std::filesystem::path start = parent_of(expand_path(target->path));
    // Released so the state is not held while the modal chooser is open.
    app.release();
    const auto chosen = pick_one(
        context.pickers, parent, folder ? PickKind::Folder : PickKind::File,
        folder ? bilingual(context.core.language(), "Ordner für dieses Set neu wählen", "Choose replacement folder")
               : bilingual(context.core.language(), "Datei für dieses Set neu wählen", "Choose replacement file"),
        start);
    // A cancelled chooser changes nothing.
    if (!chosen) return;
    run_switching_command(context, parent, [&](const SwitchSession& session) -> CommandReport {
        // The question is asked only when the set is live, which is what sets asked_about_edits.
        if (is_live_set(context, change.program, change.set)) {
            const EditAnswer answer =
                confirm_edited_files(context, parent, change.program, std::vector<Id>{change.target});
            // Cancel ends the command with an empty report and leaves the files untouched.
            if (answer == EditAnswer::Cancel) return {};
            change.asked_about_edits = true;
            change.copy_edits_back = answer == EditAnswer::CopyBack;
        }
        AppStateBorrow again(context.state);
        if (!again) return {};
        return {reassign_now(context, *again, session, change, *chosen), std::nullopt};
    });
}

}  // namespace quendrel
