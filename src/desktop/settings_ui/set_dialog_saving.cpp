#include "settings_ui/set_dialog_saving.h"

#include "app/ui_post.h"
#include "base/text_format.h"
#include "base/ui_language.h"
#include "desk/switch_desk.h"
#include "model/active_set.h"
#include "model/find_by_id.h"
#include "model/id_counter.h"
#include "model/set_file_check.h"
#include "ops/program_edits.h"
#include "settings_ui/names.h"
#include "settings_ui/program_change.h"
#include "settings_ui/row_records.h"
#include "settings_ui/window_refresh.h"
#include "switcher/changed_mappings.h"

namespace quendrel {
namespace {

std::string no_dialog_text(UiLanguage language) {
    return bilingual(language, "Kein Dialog geöffnet.", "No dialog open.");
}

// What the dialog holds when Save is pressed: the set it edits and the versions chosen per target.
struct DialogSave {
    SetDialogState dialog;
    std::map<Id, std::filesystem::path> draft;
    std::string text;
};

// The chosen versions may have changed on disk since they were chosen. One that is gone is kept as it
// is: its row shows it missing, and a rename must not wait for it.
Status<std::string> check_choices(const CoreContext& core, const std::vector<Program>& programs, const Program& program,
                                  const DialogSave& save) {
    if (save.dialog.is_default) return {};
    for (const Target& target : program.targets) {
        const auto chosen = save.draft.find(target.id);
        if (chosen == save.draft.end() || missing_on_disk(chosen->second)) continue;
        if (auto valid = validate_set_file(core.files, core.language(), core.folders, programs, program.id, target.id,
                                           chosen->second);
            !valid)
            return valid;
    }
    return {};
}

// The targets whose versions the dialog changes in the live set: they are put in place at once.
std::vector<Id> live_changes(const UserFolders& user, const Records& records, const Program& program,
                             const DialogSave& save) {
    if (save.dialog.mode != SetDialogState::Mode::Edit || active_set_of(records.state, program) != save.dialog.set)
        return {};
    const ConfigSet* set = find_by_id(program.sets, save.dialog.set);
    return set == nullptr ? std::vector<Id>{} : changed_mappings(user, program.targets, save.draft, *set);
}

// The set stored as the dialog holds it; `set_id` names it once the plan is made.
Result<ProgramChangePlan> plan_save(const CoreContext& core, Records& records, const DialogSave& save, Id& set_id) {
    using Planned = Result<ProgramChangePlan>;
    const UiLanguage language = core.language();
    const bool editing = save.dialog.mode == SetDialogState::Mode::Edit;
    const Program* program = find_by_id(records.config.programs, save.dialog.program);
    if (program == nullptr) return Planned::failure(bilingual(language, "Programm nicht gefunden.", "Program not found."));
    if (editing && find_by_id(program->sets, save.dialog.set) == nullptr) return Planned::failure(no_dialog_text(language));
    const auto name = checked_set_name(language, *program, save.text, editing ? std::optional(save.dialog.set) : std::nullopt);
    if (!name) return Planned::failure(name.error());
    if (auto valid = check_choices(core, records.config.programs, *program, save); !valid)
        return Planned::failure(valid.error());
    set_id = save.dialog.set;
    if (!editing) {
        const auto id = take_next_id(language, records.config.next_id);
        if (!id) return Planned::failure(id.error());
        set_id = id.value();
    }
    std::optional<std::vector<Alternative>> files;
    if (!save.dialog.is_default) files = versions_from_choices(core.folders, program->targets, save.draft);
    return ProgramChangePlan{program->id, live_changes(core.folders, records, *program, save),
                             [set_id, name = name.value(), files](Program& p) { store_set(p, set_id, name, files); },
                             {}};
}

}  // namespace

void save_set_dialog(AppContext& context, const std::string& name, const BoxParent& parent) {
    std::optional<DialogSave> save;
    if (AppStateBorrow app(context.state); app) save = DialogSave{app->set_dialog, app->set_dialog_draft, name};
    if (!save) {
        // Pressed while the record is busy: taken again a moment later, never dropped.
        context.posts.post_later(busy_retry_ms, [&context, name] { save_set_dialog(context, name, BoxParent()); });
        return;
    }
    // A save that reaches a dialog closed meanwhile has nothing to store.
    if (save->dialog.mode == SetDialogState::Mode::Closed) return;
    const UiLanguage language = context.core.language();
    if (trimmed_name(name).empty()) {
        show_error(context.boxes, parent, bilingual(language, "Bitte einen Namen eingeben.", "Please enter a name."));
        return;
    }
    // Shared by the plan and what is done afterwards, both within this call.
    auto set_id = std::make_shared<Id>(0);
    const CoreContext& core = context.core;
    const auto plan = [&core, save = *save, set_id](Records& records) { return plan_save(core, records, save, *set_id); };
    const auto done = [language, set_id, shown = trimmed_name(name)](AppContext&, AppState& app) {
        app.set_dialog = {};
        app.set_dialog_draft.clear();
        app.selected_set = *set_id;
        app.status = AppStatus::success(
            fill(bilingual(language, "Configset „{}“ gespeichert", "Config set “{}” saved"), {shown}));
    };
    change_at_desk(context, parent, {plan, done, false});
}

void close_set_dialog(AppContext& context) {
    AppStateBorrow app(context.state);
    if (!app) return;
    app->set_dialog = {};
    app->set_dialog_draft.clear();
    refresh_dialogs(context, *app);
}

}  // namespace quendrel
