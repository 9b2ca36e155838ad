/*
 * Routes the window's file-changing commands through one switching path. When asked,
 * change_program_files first copies live edits back into the set's files. It then lets
 * change_program switch through switch_and_record, using a state change built by state_change_for.
 * The copy-back notes are kept whether the change succeeds or fails. run_switching_command runs a
 * command inside a fresh session and shows messages only after that session has ended, and
 * change_report turns an outcome into what is shown.
 */
#include "settings_ui/switch_road.h"

#include <algorithm>

#include "app/fresh_session.h"
#include "app/interactive_activation.h"
#include "model/active_set.h"
#include "switcher/copy_back.h"

namespace quendrel {
namespace {

StateChange state_change_for(const Program& program, Id active_after) {
    const auto set = std::ranges::find(program.sets, active_after, &ConfigSet::id);
    // The first set (the Default) and an id not in the list are both recorded as no active set,
    // and an unknown id also gets an empty set name. For example, with sets {1 Default, 5 Work}: 5
    // gives (5, "Work"), 1 gives (nullopt, "Default"), and 9 gives (nullopt, "").
    const bool first = set == program.sets.begin() || set == program.sets.end();
    return {program.id, first ? std::nullopt : std::optional(active_after), program.name,
            set == program.sets.end() ? std::string() : set->name};
}

}  // namespace

ChangeOutcome change_program_files(AppState& app, const SwitchSession& session, const ProgramChangeRequest& request) {
    CopyBackNotes copied_back;
    if (request.copy_edits_back) {
        auto adopted = adopt_edits_for_program(session.core(), app.programs, app.state, request.program, request.restore);
        // A failed copy-back stops before any switch, and the failure is reported as not access
        // denied.
        if (!adopted) return ChangeOutcome::failure({adopted.error(), false});
        copied_back = std::move(adopted.value());
    }
    const auto run_switch = [&](State& state, const std::vector<SwitchItem>& items, const Program& program,
                                Id active_after) {
        return switch_and_record(session, items, app.programs, state_change_for(program, active_after), state);
    };
    auto outcome = change_program(session.core(), app.programs, app.state, request.program, request.restore,
                                  request.change, run_switch);
    // Where a set's own file was kept is told whatever the change came to.
    if (outcome) {
        outcome.value().insert(outcome.value().begin(), copied_back.begin(), copied_back.end());
        return outcome;
    }
    SwitchError error = outcome.error();
    for (const std::string& note : copied_back) error.message += "\n" + note;
    return ChangeOutcome::failure(std::move(error));
}

CommandReport change_report(Id program, Id default_set, const ChangeOutcome& outcome) {
    if (outcome) return {Warnings{outcome.value()}, std::nullopt};
    // On denied access nothing is shown now; instead, the user is offered an elevated run that
    // restores the Default set.
    if (outcome.error().access_denied) return {std::monostate{}, ElevatedOffer{program, default_set, outcome.error().message}};
    return {ErrorText{outcome.error().message}, std::nullopt};
}

bool is_live_set(AppContext& context, Id program_id, Id set) {
    AppStateBorrow app(context.state);
    if (!app) return false;
    const auto program = std::ranges::find(app->programs, program_id, &Program::id);
    return program != app->programs.end() && active_set_of(app->state, *program) == set;
}

void run_switching_command(AppContext& context, const BoxParent& parent, const SwitchingCommand& command) {
    std::vector<std::string> settled;
    CommandReport report;
    {
        auto fresh = open_fresh_session(context);
        if (!fresh) {
            // If the session cannot be opened, the command is not run at all.
            show_error(context.boxes, parent, fresh.error());
            return;
        }
        settled = std::move(fresh.value().report);
        report = command(fresh.value().session);
    }
    show_warnings(context.boxes, parent, settled);
    if (report.elevated) {
        offer_elevated_retry(context, report.elevated->program, report.elevated->set, report.elevated->error, parent);
    } else {
        show_result(context.boxes, parent, report.shown);
    }
}

}  // namespace quendrel
