/*
 * Resolves the window's selection to records in AppState; a missing program, set or row gives
 * nullopt or nullptr. Lookups scan linearly and return the first entry with the id. A selected set
 * that no longer exists falls back to the program's active set.
 */
#include "settings_ui/selection.h"

#include <algorithm>

#include "model/active_set.h"

namespace quendrel {

const Program* find_program_by_id(const std::vector<Program>& programs, Id id) {
    const auto found = std::find_if(programs.begin(), programs.end(), [id](const Program& p) { return p.id == id; });
    return found == programs.end() ? nullptr : &*found;
}

const ConfigSet* find_set_by_id(const Program& program, Id id) {
    const auto found =
        std::find_if(program.sets.begin(), program.sets.end(), [id](const ConfigSet& s) { return s.id == id; });
    return found == program.sets.end() ? nullptr : &*found;
}

// For example, if selected_set names a deleted set, the result carries active_set_of for that
// program instead.
std::optional<SetRef> selected_program_and_set(const AppState& app) {
    if (!app.selected_program) return std::nullopt;
    const Program* program = find_program_by_id(app.programs, *app.selected_program);
    if (program == nullptr) return std::nullopt;
    if (app.selected_set && find_set_by_id(*program, *app.selected_set) != nullptr) {
        return SetRef{program->id, *app.selected_set};
    }
    return SetRef{program->id, active_set_of(app.state, *program)};
}

std::optional<SelectedRecords> selected_program_set_records(const AppState& app) {
    const auto selected = selected_program_and_set(app);
    if (!selected) return std::nullopt;
    const Program* program = find_program_by_id(app.programs, selected->program);
    const ConfigSet* set = program != nullptr ? find_set_by_id(*program, selected->set) : nullptr;
    // Also nullopt when the active set's id names no set of the program.
    if (set == nullptr) return std::nullopt;
    return SelectedRecords{*program, *set};
}

// Ignores the selected set: row indexes the selected program's targets, and a negative or
// too-large row gives nullptr.
const Target* selected_program_target(const AppState& app, int row) {
    if (!app.selected_program || row < 0) return nullptr;
    const Program* program = find_program_by_id(app.programs, *app.selected_program);
    if (program == nullptr || static_cast<std::size_t>(row) >= program->targets.size()) return nullptr;
    return &program->targets[static_cast<std::size_t>(row)];
}

}  // namespace quendrel
