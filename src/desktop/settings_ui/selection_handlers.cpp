/*
 * Handles the window's selection events: each borrows the app state, checks the index against the
 * current records and returns early when the state is busy, the index is out of range or nothing
 * would change. Otherwise it ends any hotkey capture before changing the selection, then refreshes
 * the window and the dialogs.
 */
#include "settings_ui/selection_handlers.h"

#include "app/held_records.h"
#include "model/active_set.h"
#include "model/find_by_id.h"
#include "settings_ui/hotkey_capture.h"
#include "settings_ui/selection.h"
#include "settings_ui/window_refresh.h"

namespace quendrel {

void select_program(AppContext& context, int index) {
    AppStateBorrow app(context.state);
    const Records& records = context.records.current();
    if (!app || index < 0 || static_cast<std::size_t>(index) >= records.config.programs.size()) return;
    const Program& program = records.config.programs[static_cast<std::size_t>(index)];
    // Choosing the program already shown keeps its selected set and any recording.
    if (app->selected_program == program.id) return;
    end_hotkey_capture(context, *app);
    app->selected_program = program.id;
    // A newly chosen program always starts on its active set.
    app->selected_set = active_set_of(records.state, program);
    refresh_window(context, *app);
    refresh_dialogs(context, *app);
}

void select_set(AppContext& context, int index) {
    AppStateBorrow app(context.state);
    if (!app || !app->selected_program) return;
    const Program* program = find_by_id(context.records.current().config.programs, *app->selected_program);
    if (program == nullptr || index < 0 || static_cast<std::size_t>(index) >= program->sets.size()) return;
    const Id set = program->sets[static_cast<std::size_t>(index)].id;
    if (app->selected_set == set) return;
    end_hotkey_capture(context, *app);
    app->selected_set = set;
    refresh_window(context, *app);
    refresh_dialogs(context, *app);
}

void program_tab_changed(AppContext& context) {
    AppStateBorrow app(context.state);
    if (!app || !app->hotkey_capture) return;
    end_hotkey_capture(context, *app);
    refresh_window(context, *app);
}

}  // namespace quendrel
