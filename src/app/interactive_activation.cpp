#include "app/interactive_activation.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/edit_check_beside_switch.h"
#include "app/elevated_retry.h"
#include "app/fresh_session.h"
#include "app/refresh.h"
#include "app/save_and_refresh.h"
#include "app/ui_post.h"
#include "model/active_set.h"
#include "base/ui_language.h"
#include "model/find_by_id.h"
#include "model/state_file.h"
#include "switcher/activate_set.h"
#include "switcher/edit_detection.h"
#include "switcher/switch_session.h"

namespace quendrel {
namespace {

struct Failure {
    std::string text;
    bool access_denied = false;
};

std::string switched_status_text(UiLanguage language, const std::string& set, const std::string& program,
                                 bool reapply) {
    if (language == UiLanguage::English) {
        return "\u201c" + set + "\u201d " + (reapply ? "reapplied" : "activated") + " for " + program;
    }
    return "\u201e" + set + "\u201c f\u00fcr " + program + " " + (reapply ? "erneut angewendet" : "aktiviert");
}

std::string set_name(const Program& program, Id set) {
    const ConfigSet* found = find_by_id(program.sets, set);
    return found == nullptr ? std::string() : found->name;
}

// The elevated run's outcome, shown as this instance's own: the state it left on disk, the status and
// the box. A record that is busy now gets the outcome a moment later.
void show_elevated_outcome(AppContext& context, Id program_id, Id set_id, const ElevatedOutcome& outcome) {
    AppStateBorrow app(context.state);
    if (!app) {
        context.posts.post_later(busy_retry_ms, [&context, program_id, set_id, outcome] {
            show_elevated_outcome(context, program_id, set_id, outcome);
        });
        return;
    }
    if (!outcome.ran) {
        app.release();
        show_error(context.boxes, BoxParent(), *outcome.error);
        return;
    }
    const Program* program = find_by_id(app->programs, program_id);
    const bool reapply = program && active_set_of(app->state, *program) == set_id;
    if (auto loaded = load_state(context.core)) app->state = std::move(loaded.value().state);
    if (outcome.error) {
        app->status = AppStatus::failure(bilingual(context.core.language(), "Wechsel fehlgeschlagen", "Switch failed"));
    } else if (program) {
        app->status = AppStatus::success(
            switched_status_text(context.core.language(), set_name(*program, set_id), program->name, reapply));
    }
    refresh_all(context, *app);
    app.release();
    // What it did besides, as a switch's own notes are shown; then its failure.
    show_warnings(context.boxes, BoxParent(), outcome.notes);
    if (outcome.error) show_error(context.boxes, BoxParent(), *outcome.error);
}

void report_failure(AppContext& context, Id program, Id set, const Failure& failure, const BoxParent& parent) {
    if (failure.access_denied) {
        offer_elevated_retry(context, program, set, failure.text, parent);
        return;
    }
    if (AppStateBorrow app(context.state); app) {
        set_error_status(context, *app, bilingual(context.core.language(), "Wechsel fehlgeschlagen", "Switch failed"));
    }
    show_error(context.boxes, parent, failure.text);
}

// What a switch works on: copies of the programs and the state. The record is given back while the
// switch runs, because its edit question is a box and other handlers run while a box is open; once
// the switch is over, the record takes the state it left.
struct SwitchInput {
    std::vector<Program> programs;
    State state;
};

std::optional<SwitchInput> copy_of_the_record(AppContext& context) {
    AppStateBorrow app(context.state);
    if (!app) return std::nullopt;
    return SwitchInput{app->programs, app->state};
}

struct Switched {
    Result<SwitchOutcome, SwitchError> outcome;
    bool cancelled = false;  // by the user, and everything staged is removed again
    std::vector<std::string> copy_back_notes;
};

// The switch, with the edit question asked beside its staging.
Switched switch_with_edit_check(MessageBoxes& boxes, const SwitchSession& session, SwitchInput& input, Id program,
                                Id set, bool reapply, const BoxParent& parent) {
    const std::string cancelled = bilingual(session.core().language(), "Abgebrochen.", "Cancelled.");
    EditCheckBesideSwitch edits(session, input.programs, input.state, program);
    const auto ask = [&boxes, &parent](const std::string& question) {
        return ask_yes_no_cancel(boxes, parent, question);
    };
    auto hook = edits.before_placing({ask, [&cancelled] { return cancelled; }});
    auto outcome = activate_set(session, input.programs, input.state, program, set, reapply, hook);
    // Anything that undoing the staging left behind is reported, Cancel or not.
    const bool cancelled_cleanly = !outcome && edits.cancelled() && outcome.error().message == cancelled;
    return {std::move(outcome), cancelled_cleanly, edits.copy_back_notes()};
}

// The switch's end in the record: its state (switched, or only with copied-back fingerprints), the
// status and the refresh. The texts to show afterwards, or the failure.
Result<std::vector<std::string>, Failure> take_outcome(AppContext& context, AppState& app, State state,
                                                       const Switched& switched, const std::string& status) {
    using Outcome = Result<std::vector<std::string>, Failure>;
    app.state = std::move(state);
    if (!switched.outcome) {
        return Outcome::failure({switched.outcome.error().message, switched.outcome.error().access_denied});
    }
    app.status = AppStatus::success(status);
    std::vector<std::string> report = switched.outcome.value().notes;
    // The switch wrote state.json; nothing else changed, so tray and window only need to show it.
    if (const auto unsaved = switched.outcome.value().state_save_error) {
        // The files were switched but the record of it is not on disk: that is no success.
        const std::string failure = state_save_failure_text(context.core.language(), *unsaved);
        set_error_status(context, app, failure);
        report.push_back(failure);
    }
    refresh_all(context, app);
    return report;
}

struct Attempt {
    std::vector<std::string> report;  // shown in any case
    std::optional<Failure> failure;
};

// Everything under the switch lock, which is given back before any elevated run starts.
Attempt attempt_switch(AppContext& context, Id program_id, Id set_id, const BoxParent& parent) {
    auto fresh = open_fresh_session(context);
    if (!fresh) return {{}, Failure{fresh.error()}};
    Attempt attempt{fresh.value().report, std::nullopt};
    auto input = copy_of_the_record(context);
    if (!input) return attempt;
    const Program* program = find_by_id(input->programs, program_id);
    if (!program) {
        attempt.failure = Failure{bilingual(context.core.language(), "Programm nicht gefunden.", "Program not found.")};
        return attempt;
    }
    const bool reapply = active_set_of(input->state, *program) == set_id;
    const std::string status =
        switched_status_text(context.core.language(), set_name(*program, set_id), program->name, reapply);
    Switched switched =
        switch_with_edit_check(context.boxes, fresh.value().session, *input, program_id, set_id, reapply, parent);
    attempt.report.insert(attempt.report.end(), switched.copy_back_notes.begin(), switched.copy_back_notes.end());
    if (switched.cancelled) return attempt;
    // Every handler that ran while a box was open has returned or holds no borrow, so the record is
    // free here unless the caller holds it.
    AppStateBorrow app(context.state);
    if (!app) return attempt;
    auto outcome = take_outcome(context, *app, std::move(input->state), switched, status);
    // The tray and the window show the outcome now; the removal of what it superseded comes after.
    if (switched.outcome) {
        app->clearing.start(std::move(fresh.value().session), std::move(switched.outcome.value().clean_up));
    }
    if (outcome) {
        attempt.report.insert(attempt.report.end(), outcome.value().begin(), outcome.value().end());
    } else {
        attempt.failure = outcome.error();
    }
    return attempt;
}

}  // namespace

void offer_elevated_retry(AppContext& context, Id program, Id set, const std::string& error, const BoxParent& parent) {
    if (AppStateBorrow app(context.state); app) {
        set_error_status(context, *app,
                         bilingual(context.core.language(), "Wechsel fehlgeschlagen: Zugriff verweigert",
                                   "Switch failed: access denied"));
    }
    if (auto refused = context.elevated_starter.refusal(context.core.language())) {
        show_error(context.boxes, parent, no_elevated_retry_text(error, *refused));
        return;
    }
    if (!ask_yes_no(context.boxes, parent, elevated_retry_question(context.core.language(), error))) return;
    // The run reports back when it ends; its box may come long after the parent window is gone.
    const auto started = context.elevated_starter.start(
        context.core.language(), elevated_retry_arguments(program, set, context.core.data_folder, session_folders()),
        [&context, program, set](const ElevatedOutcome& outcome) {
            show_elevated_outcome(context, program, set, outcome);
        });
    if (!started) show_error(context.boxes, parent, started.error());
}

EditAnswer confirm_edited_files(AppContext& context, const BoxParent& parent, Id program,
                                const std::optional<std::vector<Id>>& targets) {
    AppStateBorrow app(context.state);
    if (!app) return EditAnswer::Cancel;
    const auto changed = list_changed_files(context.core, app->programs, app->state, program, targets);
    if (changed.empty()) return EditAnswer::GoOn;
    const std::string question = changed_files_message(context.core.language(), changed);
    app.release();
    switch (ask_yes_no_cancel(context.boxes, parent, question)) {
        case BoxAnswer::Yes: return EditAnswer::CopyBack;
        case BoxAnswer::No: return EditAnswer::GoOn;
        default: return EditAnswer::Cancel;
    }
}

void activate_set_interactive(AppContext& context, Id program, Id set, const BoxParent& parent) {
    const Attempt attempt = attempt_switch(context, program, set, parent);
    show_warnings(context.boxes, parent, attempt.report);
    if (attempt.failure) report_failure(context, program, set, *attempt.failure, parent);
}

}  // namespace quendrel
