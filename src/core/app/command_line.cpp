#include "app/command_line.h"

#include <algorithm>

#include "app/activation_lookup.h"
#include "app/command_line_args.h"
#include "app/command_line_boxes.h"
#include "app/elevated_journal_folder.h"
#include "app/elevated_retry.h"
#include "app/language_setting.h"
#include "app/legacy_names.h"
#include "base/output_line.h"
#include "model/active_set.h"
#include "model/config_file.h"
#include "base/ui_language.h"
#include "model/state_file.h"
#include "paths/io_error.h"
#include "platform/elevated.h"
#include "platform/instance_events.h"
#include "platform/process.h"
#include "platform/runtime_folder.h"
#include "desk/switch_desk.h"
#include "switcher/pending_clean_up.h"

namespace quendrel {
namespace {

// An elevated run leaves the legacy names to the program's own runs but for the targets it switches.
Result<Records> load_data(const CoreContext& core, std::vector<std::string>& found, bool elevated) {
    auto config = load_config(core);
    if (!config) return Result<Records>::failure(config.error());
    apply_language_setting(core, config.value().config.language);
    if (!elevated) migrate_legacy_names(core, config.value().config.programs);
    auto state = load_state(core);
    if (!state) return Result<Records>::failure(state.error());
    // A data file moved aside must not go unnoticed, or its programs seem simply gone.
    found.insert(found.end(), config.value().warnings.begin(), config.value().warnings.end());
    if (state.value().warning) found.push_back(*state.value().warning);
    return Records{std::move(config.value().config), std::move(state.value().state)};
}

std::string cancelled_text(UiLanguage language, bool could_ask) {
    if (could_ask) return bilingual(language, "Abgebrochen.", "Cancelled.");
    return bilingual(language,
                     "Abgebrochen. Ohne Anzeige kann nicht nach den ge\u00e4nderten Dateien gefragt werden; "
                     "--skip-edits wechselt ohne Nachfrage.",
                     "Cancelled. Without a display there is no asking about the edited files; "
                     "--skip-edits switches without asking.");
}

// In place of the retry question where nobody could answer it.
std::string no_retry_without_display_text(UiLanguage language) {
    return bilingual(language,
                     "Kein erneuter Versuch mit Administratorrechten: Ohne Anzeige kann nicht danach gefragt werden. "
                     "In einer Sitzung mit Anzeige wird er angeboten, wenn du den Befehl dort erneut ausf\u00fchrst.",
                     "No retry with administrator privileges: without a display there is no asking. Run the command "
                     "again in a session with a display to be offered the retry.");
}

// The command line's questions are its boxes (and stderr). The user's own run tells what opening the
// session settled at once, before any question; an elevated run asks nothing and hands it back with
// its outcome, since nobody reads what it writes to stderr.
class CommandLineQuestions final : public SwitchQuestions {
public:
    CommandLineQuestions(const CoreContext& core, CommandLineBoxes& boxes, bool elevated)
        : core_(core), boxes_(boxes), elevated_(elevated) {}

    BoxAnswer ask_about_edits(const std::string& question) override { return boxes_.ask_yes_no_cancel(question); }
    std::string cancelled_text() override { return quendrel::cancelled_text(core_.language(), boxes_.can_ask()); }
    void settled(const std::vector<std::string>& texts) override {
        if (!elevated_) boxes_.warnings(texts);
    }

private:
    const CoreContext& core_;
    CommandLineBoxes& boxes_;
    bool elevated_;
};

// An elevated run reads its sources as the user who asked and carries out only a journal of the
// program it was started for.
std::optional<ElevatedScope> elevated_scope(const CommandLineRequest& request, SourceReader* sources) {
    if (!request.elevated) return std::nullopt;
    return ElevatedScope{sources, elevated_program(request)};
}

// The program and set the command line names, in the records read under the switch lock.
ChooseSet named_set(const CoreContext& core, const CommandLineRequest& request) {
    return [&core, &request](const std::vector<Program>& programs) -> Result<SetChoice> {
        const Program* program = find_program(programs, request.by, request.program);
        if (!program) {
            return Result<SetChoice>::failure(
                bilingual(core.language(), "Programm \u201e" + request.program + "\u201c nicht gefunden.",
                          "Program \u201c" + request.program + "\u201d not found."));
        }
        if (request.elevated) migrate_legacy_managed_folders(core, {*program});
        const ConfigSet* set = find_set(*program, request.by, request.set);
        if (!set) {
            return Result<SetChoice>::failure(bilingual(
                core.language(),
                "Configset \u201e" + request.set + "\u201c in \u201e" + program->name + "\u201c nicht gefunden.",
                "Config set \u201c" + request.set + "\u201d not found in \u201c" + program->name + "\u201d."));
        }
        return SetChoice{program->id, set->id};
    };
}

// Everything from reading the data files to saving state.json happens at the desk, under the switch
// lock, which is given back before an elevated run is started, so that run can take it. config.json
// is never written here: the tray instance owns it.
SwitchReport activate(const CoreContext& core, const CommandLineRequest& request, CommandLineBoxes& boxes,
                      SourceReader* elevated_sources) {
    SwitchDesk desk(core, {switch_lock_wait, ClearingAfter::InReport, elevated_scope(request, elevated_sources)});
    CommandLineQuestions questions(core, boxes, request.elevated);
    // An elevated run copies nothing back into a set: that would write, as root, where the user's config
    // points, and the user's own run that started it has asked about the edits already.
    const ActivationRequest activation{
        [&core, &request](std::vector<std::string>& found) { return load_data(core, found, request.elevated); },
        named_set(core, request), !request.skip_edits && !request.elevated};
    return desk.activate(activation, questions);
}

// The answer is out: the removal goes on in a child that keeps the locks, so the command ends now. A
// process that runs threads (it showed a box) cannot fork safely and finishes it before it ends.
// Returns `code`, unless this process ends here.
int finish_after_answer(const std::optional<LeftToClear>& left, int code, AfterHandOver then) {
    if (!left) return code;
    if (!run_in_detached_child([&left] { left->clean_up->run(); })) {
        left->clean_up->run();
        return code;
    }
    left->clean_up->leave_to_child();
    if (then == AfterHandOver::EndProcess) end_process_now(code);
    return code;
}

void signal_reload(const CoreContext& core) {
    if (auto folder = existing_runtime_folder(core.language(), core.folders)) {
        (void)signal_instance_event(folder.value(), InstanceEvent::Reload);
    }
}

// What the elevated run did besides, then its failure.
void show_outcome(const ElevatedOutcome& outcome, CommandLineBoxes& boxes) {
    boxes.warnings(outcome.notes);
    if (outcome.error) boxes.error(*outcome.error);
}

int exit_code_of(const ElevatedOutcome& outcome) {
    if (!outcome.error) return 0;
    return outcome.exit_code != 0 ? outcome.exit_code : 1;
}

int report_failure(const CoreContext& core, const ElevatedRunner& elevated_runner, const SwitchReport& report,
                   CommandLineBoxes& boxes) {
    if (!report.elevated) {
        for (const std::string& error : report.errors) boxes.error(error);
        return 1;
    }
    const ElevatedOffer& offer = *report.elevated;
    if (auto refused = elevated_runner.refusal(core.language())) {
        boxes.error(no_elevated_retry_text(offer.error, *refused));
        return 1;
    }
    if (!boxes.can_ask()) {
        boxes.error(no_elevated_retry_text(offer.error, no_retry_without_display_text(core.language())));
        return 1;
    }
    if (!boxes.ask_yes_no(elevated_retry_question(core.language(), offer.error))) return 1;
    const ElevatedOutcome outcome =
        elevated_runner.run(core.language(), elevated_retry_arguments(core, offer.program, offer.set));
    if (outcome.ran) signal_reload(core);
    show_outcome(outcome, boxes);
    return exit_code_of(outcome);
}

// What an elevated run hands back: what it found and did, and why it failed.
ElevatedOutcome outcome_of(const SwitchReport& report) {
    std::vector<std::string> told = report.settled;
    told.insert(told.end(), report.notes.begin(), report.notes.end());
    if (report.ok()) return {true, 0, std::nullopt, std::move(told)};
    std::string error;
    for (const std::string& text : report.errors) error += (error.empty() ? "" : "\n\n") + text;
    return {true, 1, std::move(error), std::move(told), report.failure};
}

// An elevated run asks nothing and shows nothing: it hands its outcome to its starter, which shows
// it and then has the running instance reload. The messages go to stderr as well.
int hand_back(ElevatedOutcome outcome, CommandLineBoxes& boxes, const CoreContext& core, const ElevatedSide* elevated) {
    if (elevated) outcome = with_data_folder_as_given(std::move(outcome), core.data_folder, elevated->data_folder_as_given);
    show_outcome(outcome, boxes);
    write_line(stdout, elevated_outcome_report(outcome));
    return exit_code_of(outcome);
}

}  // namespace

int run_command_line(const CoreContext& core, MessageBoxes& shown, const ElevatedRunner& elevated_runner,
                     const std::vector<std::string>& args, std::string_view program_file_name,
                     const ElevatedSide* elevated, AfterHandOver after_hand_over) {
    const auto request = parse_command_line(args);
    if (!request) {
        const bool is_elevated = std::ranges::find(args, "--elevated") != args.end();
        CommandLineBoxes boxes(core, shown, is_elevated);
        const std::string usage = usage_text(core.language(), program_file_name);
        if (is_elevated) return hand_back({true, 2, usage, {}}, boxes, core, elevated);
        boxes.information(usage);
        return 2;
    }
    CommandLineBoxes boxes(core, shown, request->elevated);
    const SwitchReport report = activate(core, *request, boxes, elevated ? elevated->sources : nullptr);
    if (request->elevated) {
        const int code = hand_back(outcome_of(report), boxes, core, elevated);
        return finish_after_answer(report.left_to_clear, code, after_hand_over);
    }
    signal_reload(core);
    boxes.warnings(report.notes);
    if (!report.ok()) return report_failure(core, elevated_runner, report, boxes);
    return finish_after_answer(report.left_to_clear, 0, after_hand_over);
}

}  // namespace quendrel
