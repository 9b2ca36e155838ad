#include "app/command_line.h"

#include <algorithm>

#include "app/activation_lookup.h"
#include "app/command_line_args.h"
#include "app/command_line_boxes.h"
#include "app/edit_check_beside_switch.h"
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
#include "switcher/activate_set.h"
#include "switcher/pending_clean_up.h"
#include "switcher/switch_session.h"

namespace quendrel {
namespace {

struct Failure {
    std::string text;
    bool access_denied = false;
    Id program = 0;  // what was found, for the elevated retry
    Id set = 0;
};

using RunResult = Result<std::vector<std::string>, Failure>;

// What is left once the user has the answer: the removal of what the switch superseded, under the
// switch lock of its session.
struct AfterAnswer {
    std::optional<SwitchSession> session;
    std::shared_ptr<PendingCleanUp> clean_up;
};

struct Loaded {
    Config config;
    State state;
};

// What a run says besides its outcome: what opening the session settled, data files set aside. The
// user's own run shows it at once, before any question; an elevated run hands it back with its
// outcome, since nobody reads what it writes to stderr.
class Told {
public:
    Told(CommandLineBoxes& boxes, bool handed_back) : boxes_(boxes), handed_back_(handed_back) {}

    void warnings(const std::vector<std::string>& texts) {
        if (handed_back_) kept_.insert(kept_.end(), texts.begin(), texts.end());
        else boxes_.warnings(texts);
    }
    // What was kept to hand back, followed by `more`.
    std::vector<std::string> kept_with(const std::vector<std::string>& more) const {
        std::vector<std::string> all = kept_;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

private:
    CommandLineBoxes& boxes_;
    bool handed_back_;
    std::vector<std::string> kept_;
};

// An elevated run leaves the legacy names to the program's own runs but for the targets it switches.
Result<Loaded> load_data(const CoreContext& core, Told& told, bool elevated) {
    auto config = load_config(core);
    if (!config) return Result<Loaded>::failure(config.error());
    apply_language_setting(core, config.value().config.language);
    if (!elevated) migrate_legacy_names(core.files, config.value().config.programs);
    auto state = load_state(core);
    if (!state) return Result<Loaded>::failure(state.error());
    // A data file moved aside must not go unnoticed, or its programs seem simply gone.
    std::vector<std::string> warnings = config.value().warnings;
    if (state.value().warning) warnings.push_back(*state.value().warning);
    told.warnings(warnings);
    return Loaded{std::move(config.value().config), std::move(state.value().state)};
}

std::string cancelled_text(UiLanguage language, bool could_ask) {
    if (could_ask) return bilingual(language, "Abgebrochen.", "Cancelled.");
    return bilingual(language,
                     "Abgebrochen. Ohne Anzeige kann nicht nach den ge\u00e4nderten Dateien gefragt werden; "
                     "--skip-edits wechselt ohne Nachfrage.",
                     "Cancelled. Without a display there is no asking about the edited files; "
                     "--skip-edits switches without asking.");
}

// An elevated run reads its sources as the user who asked and carries out only a journal of the
// program it was started for.
std::optional<ElevatedScope> elevated_scope(const CommandLineRequest& request, SourceReader* sources) {
    if (!request.elevated) return std::nullopt;
    return ElevatedScope{sources, elevated_program(request)};
}

// Everything from reading the data files to saving state.json happens under the switch lock, which
// is given back before an elevated run is started, so that run can take it.
RunResult activate(const CoreContext& core, const CommandLineRequest& request, CommandLineBoxes& boxes, Told& told,
                   SourceReader* elevated_sources, AfterAnswer& after) {
    auto session = SwitchSession::open(core, switch_lock_wait, elevated_scope(request, elevated_sources));
    if (!session) return RunResult::failure({session.error()});
    told.warnings(session.value().recovered());
    auto loaded = load_data(core, told, request.elevated);
    if (!loaded) return RunResult::failure({loaded.error()});
    auto& [config, state] = loaded.value();
    const Program* program = find_program(config.programs, request.by, request.program);
    if (!program) {
        return RunResult::failure(
            {bilingual(core.language(), "Programm \u201e" + request.program + "\u201c nicht gefunden.",
                       "Program \u201c" + request.program + "\u201d not found.")});
    }
    if (request.elevated) migrate_legacy_managed_folders(core.files, {*program});
    const ConfigSet* set = find_set(*program, request.by, request.set);
    if (!set) {
        return RunResult::failure(
            {bilingual(core.language(),
                       "Configset \u201e" + request.set + "\u201c in \u201e" + program->name + "\u201c nicht gefunden.",
                       "Config set \u201c" + request.set + "\u201d not found in \u201c" + program->name + "\u201d.")});
    }
    const bool reapply = active_set_of(state, *program) == set->id;
    std::optional<EditCheckBesideSwitch> edits;
    BeforePlacing settle;
    // An elevated run copies nothing back into a set: that would write, as root, where the user's config
    // points, and the user's own run that started it has asked about the edits already.
    if (!request.skip_edits && !request.elevated) {
        const auto ask = [&boxes](const std::string& question) { return boxes.ask_yes_no_cancel(question); };
        settle = edits.emplace(session.value(), config.programs, state, program->id)
                     .before_placing(
                         {ask, [&boxes, &core] { return cancelled_text(core.language(), boxes.can_ask()); }});
    }
    auto switched = activate_set(session.value(), config.programs, state, program->id, set->id, reapply, settle);
    if (edits) boxes.warnings(edits->copy_back_notes());
    if (!switched) {
        return RunResult::failure(
            {switched.error().message, switched.error().access_denied, program->id, set->id});
    }
    // config.json is never written here: the tray instance owns it.
    if (const auto unsaved = switched.value().state_save_error) {
        return RunResult::failure(
            {bilingual(core.language(), "Status konnte nicht gespeichert werden: ", "Could not save state: ") +
             system_error_text(core.language(), *unsaved)});
    }
    after.clean_up = std::move(switched.value().clean_up);
    after.session.emplace(std::move(session.value()));
    return std::move(switched.value().notes);
}

// The answer is out: the removal goes on in a child that keeps the locks, so the command ends now. A
// process that runs threads (it showed a box) cannot fork safely and finishes it before it ends.
// Returns `code`, unless this process ends here.
int finish_after_answer(const AfterAnswer& after, int code, AfterHandOver then) {
    if (!after.clean_up) return code;
    if (!run_in_detached_child([&after] { after.clean_up->run(); })) {
        after.clean_up->run();
        return code;
    }
    after.clean_up->leave_to_child();
    if (then == AfterHandOver::EndProcess) end_process_now(code);
    return code;
}

void signal_reload(UiLanguage language) {
    if (auto folder = existing_runtime_folder(language)) {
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

int report_failure(const CoreContext& core, const ElevatedRunner& elevated_runner, const Failure& failure,
                   CommandLineBoxes& boxes) {
    if (!failure.access_denied) {
        boxes.error(failure.text);
        return 1;
    }
    if (auto refused = elevated_runner.refusal(core.language())) {
        boxes.error(no_elevated_retry_text(failure.text, *refused));
        return 1;
    }
    if (!boxes.ask_yes_no(elevated_retry_question(core.language(), failure.text))) return 1;
    const ElevatedOutcome outcome = elevated_runner.run(
        core.language(), elevated_retry_arguments(failure.program, failure.set, core.data_folder, session_folders()));
    if (outcome.ran) signal_reload(core.language());
    show_outcome(outcome, boxes);
    return exit_code_of(outcome);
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
    Told told(boxes, request->elevated);
    AfterAnswer after;
    const RunResult result =
        activate(core, *request, boxes, told, elevated ? elevated->sources : nullptr, after);
    if (request->elevated) {
        const int code = hand_back(result ? ElevatedOutcome{true, 0, std::nullopt, told.kept_with(result.value())}
                                          : ElevatedOutcome{true, 1, result.error().text, told.kept_with({})},
                                   boxes, core, elevated);
        return finish_after_answer(after, code, after_hand_over);
    }
    signal_reload(core.language());
    if (!result) return report_failure(core, elevated_runner, result.error(), boxes);
    boxes.warnings(result.value());
    return finish_after_answer(after, 0, after_hand_over);
}

}  // namespace quendrel
