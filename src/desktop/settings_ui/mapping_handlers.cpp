/*
 * Handles the rows of the selected set's mapping table. Each handler takes the state borrow, finds
 * the selected program and set in the current records, and picks the row's target by its index.
 * Open and reveal then expand the stored path and pass it to open_or_reveal. Reassignment releases
 * the state before the chooser opens and hands a plan to change_at_desk. That plan runs later
 * against the records it is given, so it keeps ids in a Reassignment rather than pointers into the
 * records read earlier.
 */
#include "settings_ui/mapping_handlers.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/held_records.h"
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
#include "settings_ui/selection.h"
#include "settings_ui/program_change.h"

namespace quendrel {
namespace {

// Which path of a row is meant: the program's original, or the path the selected set gives that
// target.
enum class Side { Original, Version };

// The row index comes from the table; a negative index or one past the last target gives null, so
// a stale row does nothing.
const Target* target_at(const Program& program, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= program.targets.size()) return nullptr;
    return &program.targets[static_cast<std::size_t>(row)];
}

// Returns quietly when the state is busy, nothing is selected or the row is out of range. For the
// version side it searches the set's files for the entry whose target equals the row's target id;
// if the set has no version of that target, nothing opens.
void open_or_reveal_mapping(AppContext& context, int row, Side side, bool reveal) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const auto selected = selected_program_set_records(context.records.current(), *app);
    const Target* target = selected ? target_at(selected->program, row) : nullptr;
    if (target == nullptr) return;
    if (side == Side::Original) return open_or_reveal(context, expand_path(context.core.folders, target->path), reveal);
    const auto& files = selected->set.files;
    const auto version = std::ranges::find(files, target->id, &Alternative::target);
    if (version != files.end()) open_or_reveal(context, expand_path(context.core.folders, version->path), reveal);
}

// The set and target, looked up again by id under the switch lock.
struct Reassignment {
    // Ids rather than references, since the plan receives its own Records and keeps nothing from
    // the earlier read.
    Id program = 0;
    Id set = 0;
    Id target = 0;
};

// The chosen version for the set; when the set is live, the original goes back first and the new
// version goes in place.
Result<ProgramChangePlan> plan_reassignment(const CoreContext& core, const Records& records, const Reassignment& change,
                                            const std::filesystem::path& chosen) {
    // A chosen path that validate_set_file rejects fails the whole plan with its message, before
    // any edit is planned.
    if (auto valid = validate_set_file(core.files, core.language(), core.folders, records.config.programs, change.program,
                                       change.target, chosen);
        !valid)
        return Result<ProgramChangePlan>::failure(valid.error());
    const Program* program = find_by_id(records.config.programs, change.program);
    std::vector<Id> restore;
    // Only when this set is the program's active one is the target listed for restoring; for an
    // inactive set the restore list stays empty and only the assignment changes.
    if (program != nullptr && active_set_of(records.state, *program) == change.set) restore.push_back(change.target);
    // The version is kept in the form contract_path gives, and the edit lambda captures that
    // string by value.
    const std::string stored = contract_path(core.folders, chosen);
    return ProgramChangePlan{change.program, std::move(restore),
                             [change, stored](Program& p) { assign_version(p, change.set, change.target, stored); }, {}};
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

// Default sets are not reassigned: the handler returns before any chooser opens.
void reassign_set_version(AppContext& context, int row, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const auto selected = selected_program_set_records(context.records.current(), *app);
    if (!selected || is_default_set(selected->program, selected->set.id)) return;
    const Target* target = target_at(selected->program, row);
    if (target == nullptr) return;
    const Reassignment change{selected->program.id, selected->set.id, target->id};
    const bool folder = target->kind == TargetKind::Folder;
    // The chooser starts in the folder that holds the original.
    const std::filesystem::path start = parent_of(expand_path(context.core.folders, target->path));
    // Released before the modal chooser, because change_at_desk must be called without the state
    // held.
    app.release();
    const UiLanguage language = context.core.language();
    const auto chosen = pick_one(
        context.pickers, parent, folder ? PickKind::Folder : PickKind::File,
        folder ? bilingual(language, "Ordner für dieses Set neu wählen", "Choose replacement folder")
               : bilingual(language, "Datei für dieses Set neu wählen", "Choose replacement file"),
        start);
    if (!chosen) return;
    const CoreContext& core = context.core;
    // Captures the change and the chosen path by value, but core by reference, so the context has
    // to outlive the desk's call.
    const auto plan = [&core, change, chosen = *chosen](Records& records) {
        return plan_reassignment(core, records, change, chosen);
    };
    // Runs only once the change was made, and sets a success status that names the chosen file.
    const auto done = [language, chosen = *chosen](AppContext&, AppState& app) {
        app.status = AppStatus::success(
            fill(bilingual(language, "{} neu zugeordnet", "Reassigned {}"), {display_file_name(chosen)}));
    };
    // false: denied access offers no elevated reset for a reassignment.
    change_at_desk(context, parent, {plan, done, false});
}

}  // namespace quendrel
