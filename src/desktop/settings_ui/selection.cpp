/*
 * Resolves the window's selected ids against the current records, giving nothing for ids whose
 * records are gone instead of pointers to them. selected_program_set_records builds on
 * selected_program_and_set.
 */
#include "settings_ui/selection.h"

#include <algorithm>

#include "model/active_set.h"
#include "model/find_by_id.h"

namespace quendrel {

std::optional<SetRef> selected_program_and_set(const Records& records, const AppState& app) {
    if (!app.selected_program) return std::nullopt;
    const Program* program = find_by_id(records.config.programs, *app.selected_program);
    if (program == nullptr) return std::nullopt;
    // A selected set counts only if this program still holds it; otherwise the active set stands
    // in.
    if (app.selected_set && find_by_id(program->sets, *app.selected_set) != nullptr) {
        return SetRef{program->id, *app.selected_set};
    }
    return SetRef{program->id, active_set_of(records.state, *program)};
}

std::optional<SelectedRecords> selected_program_set_records(const Records& records, const AppState& app) {
    const auto selected = selected_program_and_set(records, app);
    if (!selected) return std::nullopt;
    const Program* program = find_by_id(records.config.programs, selected->program);
    const ConfigSet* set = program != nullptr ? find_by_id(program->sets, selected->set) : nullptr;
    if (set == nullptr) return std::nullopt;
    // The references point into `records` and are valid only while that object lives.
    return SelectedRecords{*program, *set};
}

const Target* selected_program_target(const Records& records, const AppState& app, int row) {
    if (!app.selected_program || row < 0) return nullptr;
    const Program* program = find_by_id(records.config.programs, *app.selected_program);
    // Row indexes follow the order of program->targets, so row 2 is the third target.
    if (program == nullptr || static_cast<std::size_t>(row) >= program->targets.size()) return nullptr;
    return &program->targets[static_cast<std::size_t>(row)];
}

}  // namespace quendrel
