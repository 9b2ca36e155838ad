#include "app/interactive_activation.h"

#include <memory>

#include "app/app_state.h"
#include "app/elevated_retry.h"
#include "app/held_records.h"
#include "app/refresh.h"
#include "app/shell_desk.h"
#include "app/ui_post.h"
#include "base/ui_language.h"
#include "desk/switch_desk.h"
#include "model/active_set.h"
#include "model/find_by_id.h"
#include "model/state_file.h"

namespace quendrel {
namespace {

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

std::string switch_failed_text(UiLanguage language) {
    return bilingual(language, "Wechsel fehlgeschlagen", "Switch failed");
}

std::string access_denied_status_text(UiLanguage language) {
    return bilingual(language, "Wechsel fehlgeschlagen: Zugriff verweigert", "Switch failed: access denied");
}

// The report in the record: the status. The texts to show afterwards.
std::vector<std::string> take_into_record(AppContext& context, AppState& app, const SwitchReport& report) {
    const UiLanguage language = context.core.language();
    take_settled_status(app, report);
    std::vector<std::string> shown = report.settled;
    shown.insert(shown.end(), report.notes.begin(), report.notes.end());
    switch (report.failure) {
        case DeskFailure::None:
        case DeskFailure::SaveFailed:
            if (report.switched) {
                app.status = AppStatus::success(switched_status_text(language, report.switched->set,
                                                                     report.switched->program,
                                                                     report.switched->reapplied));
            }
            // The files were switched but the record of it is not on disk: that is no success.
            if (report.failure == DeskFailure::SaveFailed) {
                app.status = AppStatus::failure(report.errors.front());
                shown.insert(shown.end(), report.errors.begin(), report.errors.end());
            }
            break;
        case DeskFailure::Refused: app.status = AppStatus::failure(switch_failed_text(language)); break;
        case DeskFailure::Cancelled:
        case DeskFailure::AccessDenied: break;
    }
    refresh_all(context, app);
    return shown;
}

// The elevated run's outcome, shown as this instance shows the same outcome of its own switch: the
// state it left on disk, the status and the boxes. It was already run with administrator rights:
// access denied now is a failure to show, not a retry to offer. A record that is busy now gets the
// outcome a moment later.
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
    Records records = context.records.current();
    const Program* program = find_by_id(records.config.programs, program_id);
    SwitchReport report;
    report.failure = outcome.kind();
    report.notes = outcome.notes;
    if (outcome.error) report.errors = {*outcome.error};
    if (program) {
        const bool reapply = active_set_of(records.state, *program) == set_id;
        report.switched = Switched{program->name, set_name(*program, set_id), reapply};
    }
    if (auto loaded = load_state(context.core)) records.state = std::move(loaded.value().state);
    context.records.replace(std::move(records));
    if (report.failure == DeskFailure::AccessDenied)
        app->status = AppStatus::failure(access_denied_status_text(context.core.language()));
    const std::vector<std::string> shown = take_into_record(context, *app, report);
    app.release();
    show_warnings(context.boxes, BoxParent(), shown);
    if (report.failure == DeskFailure::Refused || report.failure == DeskFailure::AccessDenied)
        show_error(context.boxes, BoxParent(), report.errors.front());
}

// The program and set asked for, as long as the program is there.
ChooseSet by_ids(const CoreContext& core, Id program, Id set) {
    return [&core, program, set](const std::vector<Program>& programs) -> Result<SetChoice> {
        if (find_by_id(programs, program) == nullptr)
            return Result<SetChoice>::failure(bilingual(core.language(), "Programm nicht gefunden.", "Program not found."));
        return SetChoice{program, set};
    };
}

// The report shown: the record first, then the boxes. A record that is busy now takes the report a
// moment later: the switch is done, and its outcome is never dropped. The records the desk read and
// left are the application's already.
void take_report(AppContext& context, std::shared_ptr<const SwitchReport> report, const BoxParent& parent) {
    AppStateBorrow app(context.state);
    if (!app) {
        context.posts.post_later(busy_retry_ms, [&context, report] { take_report(context, report, BoxParent()); });
        return;
    }
    const std::vector<std::string> shown = take_into_record(context, *app, *report);
    app.release();
    show_warnings(context.boxes, parent, shown);
    if (report->failure == DeskFailure::Refused) show_error(context.boxes, parent, report->errors.front());
    if (report->elevated) offer_elevated_retry(context, *report->elevated, parent);
}

}  // namespace

void offer_elevated_retry(AppContext& context, const ElevatedOffer& offer, const BoxParent& parent) {
    if (AppStateBorrow app(context.state); app) {
        set_error_status(context, *app, access_denied_status_text(context.core.language()));
    }
    if (auto refused = context.elevated_starter.refusal(context.core.language())) {
        show_error(context.boxes, parent, no_elevated_retry_text(offer.error, *refused));
        return;
    }
    if (!ask_yes_no(context.boxes, parent, elevated_retry_question(context.core.language(), offer.error))) return;
    // The run reports back when it ends; its box may come long after the parent window is gone.
    const Id program = offer.program, set = offer.set;
    const auto started = context.elevated_starter.start(
        context.core.language(), elevated_retry_arguments(context.core, program, set),
        [&context, program, set](const ElevatedOutcome& outcome) {
            show_elevated_outcome(context, program, set, outcome);
        });
    if (!started) show_error(context.boxes, parent, started.error());
}

void activate_set_interactive(AppContext& context, Id program, Id set, const BoxParent& parent) {
    if (!AppStateBorrow(context.state)) {
        // Asked for while the record is busy: asked for again a moment later, never dropped.
        context.posts.post_later(busy_retry_ms,
                                 [&context, program, set] { activate_set_interactive(context, program, set, BoxParent()); });
        return;
    }
    BoxQuestions questions(context, parent);
    auto report = std::make_shared<const SwitchReport>(context.desk.activate(
        {with_fresh_state(context.core, context.records.current()), by_ids(context.core, program, set)}, questions));
    take_report_records(context.records, *report);
    take_report(context, std::move(report), parent);
}

}  // namespace quendrel
