/*
 * Handles the Original files page of the selected program. Adding opens the chooser first and only
 * then resolves the program, then sends one change per chosen path to change_at_desk. Removing
 * asks for confirmation and sends a plan whose restore list holds the target. Each plan checks its
 * input again against the records it is given, since those may differ from the ones read when the
 * handler started. Each done callback only sets the status.
 */
#include "settings_ui/original_handlers.h"

#include <algorithm>

#include "app/held_records.h"
#include "base/text_format.h"
#include "base/ui_language.h"
#include "model/find_by_id.h"
#include "model/id_counter.h"
#include "ops/original_check.h"
#include "ops/program_edits.h"
#include "paths/path_display.h"
#include "paths/stored_path.h"
#include "platform/file_pickers.h"
#include "settings_ui/entry_not_found.h"
#include "settings_ui/open_paths.h"
#include "settings_ui/program_change.h"
#include "settings_ui/selection.h"

namespace quendrel {
namespace {

// The program the chosen originals go to; without one, the user is told.
std::optional<Id> program_for_originals(AppContext& context, const BoxParent& parent) {
    // The borrow is scoped to the if, so it is dropped before the error box opens; a busy state
    // counts as no program.
    std::optional<Id> program;
    if (AppStateBorrow app(context.state); app) {
        const auto selected = selected_program_and_set(context.records.current(), *app);
        if (selected) program = selected->program;
    }
    if (!program)
        show_error(context.boxes, parent,
                   bilingual(context.core.language(), "Kein Programm ausgewählt.", "No program selected."));
    return program;
}

// Checks the path against everything already managed, then adds it to the program.
void add_chosen(AppContext& context, Id program, const std::filesystem::path& path, TargetKind kind,
                const BoxParent& parent) {
    const UiLanguage language = context.core.language();
    // The user folders are captured by reference and everything else by value, because the plan
    // runs later inside the desk.
    const auto plan = [language, &user = context.core.folders, program, path, kind](Records& records) -> Result<ProgramChangePlan> {
        // check_new_original compares the path with the programs in these records, and a rejection
        // fails the plan before an id is taken.
        if (auto checked = check_new_original(language, user, records.config.programs, path); !checked)
            return Result<ProgramChangePlan>::failure(checked.error());
        // take_next_id moves the counter in the records the plan works on, and it can fail with a
        // message.
        const auto id = take_next_id(language, records.config.next_id);
        if (!id) return Result<ProgramChangePlan>::failure(id.error());
        // The target stores the path in contracted form, as contract_path gives it.
        const Target target{id.value(), contract_path(user, path), kind};
        // The restore list is empty, since a new original has nothing to put back.
        return ProgramChangePlan{program, {}, [target](Program& p) { p.targets.push_back(target); }, {}};
    };
    const auto done = [language, path](AppContext&, AppState& app) {
        app.status =
            AppStatus::success(fill(bilingual(language, "{} hinzugefügt", "Added {}"), {display_file_name(path)}));
    };
    // false: no elevated reset is offered for an addition.
    change_at_desk(context, parent, {plan, done, false});
}

// The target, looked up again by id under the switch lock.
struct Removal {
    Id program = 0;
    Id target = 0;
    // Used only for the question and the status text; the target is found by its id.
    std::string stored_path;
};

// True only when the program still exists and still has a target with that id.
bool still_has_target(const std::vector<Program>& programs, const Removal& removal) {
    const Program* program = find_by_id(programs, removal.program);
    return program != nullptr &&
           std::ranges::any_of(program->targets, [&](const Target& t) { return t.id == removal.target; });
}

void open_or_reveal_original(AppContext& context, int row, bool reveal) {
    AppStateBorrow app(context.state);
    if (!app) return;
    if (const Target* target = selected_program_target(context.records.current(), *app, row))
        open_or_reveal(context, expand_path(context.core.folders, target->path), reveal);
}

}  // namespace

// Several files can be chosen at once; each becomes its own change at the desk, so a rejected file
// does not stop the others.
void add_original_file(AppContext& context, const BoxParent& parent) {
    const auto chosen = pick_files(context.pickers, parent,
                                   bilingual(context.core.language(), "Originaldatei wählen", "Choose original file"));
    // A cancelled chooser gives an empty list, and nothing more happens, not even the no-program
    // box.
    if (chosen.empty()) return;
    const auto program = program_for_originals(context, parent);
    if (!program) return;
    for (const auto& path : chosen) add_chosen(context, *program, path, TargetKind::File, parent);
}

void add_original_folder(AppContext& context, const BoxParent& parent) {
    const auto chosen = pick_one(context.pickers, parent, PickKind::Folder,
                                 bilingual(context.core.language(), "Originalordner wählen", "Choose original folder"));
    if (!chosen) return;
    if (const auto program = program_for_originals(context, parent))
        add_chosen(context, *program, *chosen, TargetKind::Folder, parent);
}

void remove_original_file(AppContext& context, int row, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) return;
    const Target* target = selected_program_target(context.records.current(), *app, row);
    if (target == nullptr) return;
    const Removal removal{*app->selected_program, target->id, target->path};
    // Released before the yes/no box, since change_at_desk also needs the state free.
    app.release();
    const UiLanguage language = context.core.language();
    const std::string question =
        fill(bilingual(language,
                       "„{}“ aus dem Programm entfernen?\n\nIst ein Configset aktiv, wird vorher das Original "
                       "wiederhergestellt. Die Datei selbst und ihre Versionen bleiben erhalten.",
                       "Remove “{}” from this program?\n\nIf a config set is active, the original will be restored "
                       "first. The file itself and its versions will not be deleted."),
             {removal.stored_path});
    if (!ask_yes_no(context.boxes, parent, question)) return;
    const auto plan = [language, removal](Records& records) -> Result<ProgramChangePlan> {
        // The target can have gone while the question was open; the plan then fails with the
        // entry-not-found text.
        if (!still_has_target(records.config.programs, removal))
            return Result<ProgramChangePlan>::failure(entry_not_found_text(language));
        // The target is put in the restore list before the edit removes it from the program.
        return ProgramChangePlan{removal.program, {removal.target},
                                 [target = removal.target](Program& p) { remove_target(p, target); }, {}};
    };
    // The status shows the file name taken from the stored path after it is expanded again.
    const auto done = [language, &user = context.core.folders, removal](AppContext&, AppState& app) {
        app.status = AppStatus::success(fill(bilingual(language, "{} entfernt", "Removed {}"),
                                             {display_file_name(expand_path(user, removal.stored_path))}));
    };
    // true: denied access offers to put the originals back with administrator rights.
    change_at_desk(context, parent, {plan, done, true});
}

void open_original_file(AppContext& context, int row) { open_or_reveal_original(context, row, false); }
void show_original_in_explorer(AppContext& context, int row) { open_or_reveal_original(context, row, true); }

}  // namespace quendrel
