/*
 * Runs the desk's set activations and program changes. Each takes the busy flag, waits for the
 * previous clearing, opens a locked switch session under one deadline and reads the records, then
 * either activates a set or carries out a change plan, gathering errors, notes and the resulting
 * records into a SwitchReport. A refusal replaces any errors gathered before it with its one
 * reason. The clean-up a switch leaves goes either to the clearing thread, together with the
 * session, or back to the caller inside the report, as the settings say.
 */
#include "desk/switch_desk.h"

#include <algorithm>
#include <utility>

#include "base/time_left.h"
#include "base/ui_language.h"
#include "desk/edit_check_beside_switch.h"
#include "model/active_set.h"
#include "model/config_file.h"
#include "model/find_by_id.h"
#include "model/state_file.h"
#include "paths/io_error.h"
#include "switcher/activate_set.h"
#include "switcher/edit_detection.h"
#include "switcher/switch_error.h"

namespace quendrel {
namespace {

// Overwrites the failure kind and any earlier errors, so the report names only this reason.
void refuse(SwitchReport& report, DeskFailure kind, std::string text) {
    report.failure = kind;
    report.errors = {std::move(text)};
}

// A switch or change the engine did not carry out: nothing changed.
void refuse(SwitchReport& report, const SwitchError& error) {
    // Cancelled wins over access denied when both are set; any other error is a plain refusal.
    const DeskFailure kind = error.cancelled       ? DeskFailure::Cancelled
                             : error.access_denied ? DeskFailure::AccessDenied
                                                   : DeskFailure::Refused;
    refuse(report, kind, error.message);
}

// Keeps a switch asked for meanwhile out until this one has ended.
class BusyWhile {
public:
    // Keeps the flag as it was and sets it: a call made while another runs sees true and is
    // refused, and the destructor puts the old value back, so only the outermost call clears the
    // flag.
    explicit BusyWhile(bool& busy) : busy_(busy), was_busy_(std::exchange(busy, true)) {}
    ~BusyWhile() { busy_ = was_busy_; }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

    // Whether a switch of the desk ran already: this one is refused.
    bool refused() const { return was_busy_; }

private:
    bool& busy_;
    const bool was_busy_;
};

SwitchReport busy_report(UiLanguage language) {
    SwitchReport report;
    refuse(report, DeskFailure::Refused, switch_busy_text(language));
    return report;
}

// Looks through every target of every program, so the time grows with their total count.
bool has_target(const std::vector<Program>& programs, Id id) {
    return std::ranges::any_of(programs, [id](const Program& p) {
        return std::ranges::any_of(p.targets, [id](const Target& t) { return t.id == id; });
    });
}

// The state less the entries of programs and targets that are gone.
State state_of_what_exists(const std::vector<Program>& programs, State state) {
    // Active sets are keyed by program id and applied fingerprints by target id; an entry goes
    // once its key names nothing in `programs`.
    std::erase_if(state.active, [&](const auto& entry) { return find_by_id(programs, entry.first) == nullptr; });
    state.applied.erase_if([&](const auto& entry) { return !has_target(programs, entry.first); });
    return state;
}

StateChange state_change_for(const Program& program, Id active_after) {
    const auto set = std::ranges::find(program.sets, active_after, &ConfigSet::id);
    // The first set and an id that names no set are both stored as no active set (nullopt); the
    // set name is empty when no set matches.
    const bool first = set == program.sets.begin() || set == program.sets.end();
    return {program.id, first ? std::nullopt : std::optional(active_after), program.name,
            set == program.sets.end() ? std::string() : set->name};
}

// Why the switches of the programs but `program` wait, each reason once: a damaged journal waits for
// every program beside whose targets it may have left an original.
std::vector<std::string> waiting_reasons(const SwitchSession& session, std::optional<Id> program = std::nullopt) {
    std::vector<std::string> told;
    // Example: two journals with the same reason give one entry, and with `program` given the
    // journals of that program are skipped; without it every reason is told.
    for (const WaitingJournal& left : session.waiting()) {
        if (left.program != program && std::ranges::find(told, left.reason) == told.end()) told.push_back(left.reason);
    }
    return told;
}

// Drops the edits of `targets` without a question.
BeforePlacing dropping_edits(std::vector<Id> targets) {
    // No targets gives no hook at all, an empty BeforePlacing, instead of one that settles
    // nothing.
    if (targets.empty()) return {};
    return [targets = std::move(targets)]() -> Result<EditsSettled, SwitchError> { return EditsSettled{{}, targets}; };
}

std::vector<Id> target_ids(const Program& program) {
    std::vector<Id> ids;
    for (const Target& target : program.targets) ids.push_back(target.id);
    return ids;
}

Switched switched_names(const Program& program, Id set, bool reapplied) {
    const ConfigSet* found = find_by_id(program.sets, set);
    // An unknown set id gives an empty set name rather than a failure.
    return {program.name, found == nullptr ? std::string() : found->name, reapplied};
}

}  // namespace

std::string state_save_failure_text(UiLanguage language, const std::filesystem::path& data_folder, IoError error) {
    return bilingual(language, "Status konnte nicht gespeichert werden: ", "Could not save state: ") +
           data_file_error_text(language, data_folder, data_folder / state_file_name, error);
}

std::string config_save_failure_text(UiLanguage language, const std::filesystem::path& data_folder, IoError error) {
    return bilingual(language, "Konfiguration konnte nicht gespeichert werden: ", "Could not save configuration: ") +
           data_file_error_text(language, data_folder, config_file_path(data_folder), error);
}

// What open hands back: the report so far, and a session only when both the lock and the records
// were had.
struct SwitchDesk::Opened {
    SwitchReport report;
    std::optional<SwitchSession> session;  // none: the report says why
};

std::optional<SwitchSession> SwitchDesk::open_session(SwitchReport& report) {
    // One deadline covers both waits: the clearing may use up part of lock_wait, and the session
    // gets only what is left, at least zero.
    const auto deadline = std::chrono::steady_clock::now() + settings_.lock_wait;
    // A clearing still running at the deadline refuses the switch as busy.
    if (!clearing_.wait_until(deadline)) {
        refuse(report, DeskFailure::Refused, switch_busy_text(core_.language()));
        return std::nullopt;
    }
    auto session = SwitchSession::open(core_, left_until(deadline), settings_.elevated);
    if (!session) {
        refuse(report, DeskFailure::Refused, session.error());
        return std::nullopt;
    }
    // What opening the session settled stays in the report even when reading the records fails
    // afterwards.
    report.settled = session.value().recovered();
    return std::move(session.value());
}

SwitchDesk::Opened SwitchDesk::open(const ReadRecords& read, SwitchQuestions& questions) {
    Opened opened;
    auto session = open_session(opened.report);
    if (!session) return opened;
    // The records are read only once the session is open, so under its lock, and the reader is
    // handed what opening settled.
    auto records = read(opened.report.settled);
    if (!records) {
        refuse(opened.report, DeskFailure::Refused, records.error());
        return opened;
    }
    opened.report.records = std::move(records.value());
    opened.session.emplace(std::move(*session));
    // The questions hear of settled journals only once the records have been read.
    if (!opened.report.settled.empty()) questions.settled(opened.report.settled);
    return opened;
}

SwitchReport SwitchDesk::settle() {
    const BusyWhile busy(busy_);
    // The switch that runs opened its session, which settled whatever there was.
    if (busy.refused()) return {};
    SwitchReport report;
    const auto session = open_session(report);
    // Without waiting journals the report carries only what opening settled; with them it is
    // refused, with each distinct reason as one error. The session closes when this returns.
    if (!session || session->waiting().empty()) return report;
    report.failure = DeskFailure::Refused;
    report.errors = waiting_reasons(*session);
    return report;
}

SwitchReport SwitchDesk::activate(const ActivationRequest& request, SwitchQuestions& questions) {
    const BusyWhile busy(busy_);
    if (busy.refused()) return busy_report(core_.language());
    Opened opened = open(request.read, questions);
    SwitchReport& report = opened.report;
    // `report` refers into `opened`, so it is moved out explicitly; a plain return would copy it.
    if (!opened.session) return std::move(report);
    const SwitchSession& session = *opened.session;
    Records& records = *report.records;
    const auto chosen = request.choose(records.config.programs);
    if (!chosen) {
        refuse(report, DeskFailure::Refused, chosen.error());
        return std::move(report);
    }
    const auto [program_id, set_id] = chosen.value();
    report.notes = waiting_reasons(session, program_id);
    const std::vector<Program>& programs = records.config.programs;
    const Program* program = find_by_id(programs, program_id);
    // Choosing the set that is already active re-applies it instead of switching.
    const bool reapply = program != nullptr && active_set_of(records.state, *program) == set_id;

    std::optional<EditCheckBesideSwitch> edits;
    BeforePlacing ask;
    // Either the edit check runs beside the switch and asks, or every target of the program has
    // its edits dropped without a question; an unknown program gets no hook.
    if (request.ask_about_edits) {
        ask = edits.emplace(session, programs, records.state, program_id).before_placing(questions);
    } else if (program != nullptr) {
        ask = dropping_edits(target_ids(*program));
    }
    auto outcome = activate_set(session, programs, records.state, program_id, set_id, reapply, ask);
    // Where copying back kept a set's own file is told whatever the switch came to.
    if (edits) {
        // Copied out before `edits` is reset below, which destroys the object holding these notes.
        const CopyBackNotes copied_back = edits->copy_back_notes();
        report.notes.insert(report.notes.end(), copied_back.begin(), copied_back.end());
    }
    // Reset before any return: the destructor waits for the listing while `programs` and the state
    // still exist.
    edits.reset();
    if (!outcome) {
        refuse(report, outcome.error());
        // Only access denied fills `elevated`, with the program and set just asked for and the
        // engine's message.
        if (report.failure == DeskFailure::AccessDenied) report.elevated = {program_id, set_id, outcome.error().message};
        return std::move(report);
    }
    SwitchOutcome& switched = outcome.value();
    report.notes.insert(report.notes.end(), switched.notes.begin(), switched.notes.end());
    report.switched = switched_names(*program, set_id, reapply);
    // A failed state save marks the report SaveFailed, but the switch stands and report.switched
    // stays set.
    if (switched.state_save_error) {
        report.failure = DeskFailure::SaveFailed;
        report.errors = {state_save_failure_text(core_.language(), core_.data_folder, *switched.state_save_error)};
    }
    // On the thread, the session goes along with the clean-up even when that is null; start then
    // only waits for the previous clearing and closes the session. Otherwise the caller gets both
    // in left_to_clear, and only when there is something to clear.
    if (settings_.clearing == ClearingAfter::OnThread) {
        clearing_.start(std::move(*opened.session), std::move(switched.clean_up));
    } else if (switched.clean_up) {
        report.left_to_clear.emplace(LeftToClear{std::move(*opened.session), std::move(switched.clean_up)});
    }
    return std::move(report);
}

SwitchReport SwitchDesk::change(const ChangeRequest& request, SwitchQuestions& questions) {
    const BusyWhile busy(busy_);
    if (busy.refused()) return busy_report(core_.language());
    Opened opened = open(request.read, questions);
    SwitchReport& report = opened.report;
    if (!opened.session) return std::move(report);
    const SwitchSession& session = *opened.session;
    // A copy: the plan and the change work on it, while report.records keeps the records as read
    // until the outcome is known.
    Records changed = *report.records;
    auto planned = request.plan(changed);
    if (!planned) {
        refuse(report, DeskFailure::Refused, planned.error());
        return std::move(report);
    }
    const ProgramChangePlan& plan = planned.value();
    const UiLanguage language = core_.language();
    // Nothing is asked about a program whose journal waits: nothing of it is switched.
    if (const std::string* reason = session.waiting_reason(plan.program)) {
        refuse(report, DeskFailure::Refused, *reason);
        return std::move(report);
    }

    // Asked before anything changes, about the targets the change puts back.
    CopyBackNotes copied_back;
    std::vector<Id> dropped;
    if (!plan.restore.empty()) {
        // Only the targets in plan.restore are checked, against the session's fingerprint records.
        const auto edited = list_changed_files(core_, changed.config.programs, changed.state, plan.program,
                                               plan.restore, session.fingerprints());
        // Nothing edited counts as No without a box, and targets_of of an empty list drops
        // nothing.
        const BoxAnswer answer = edited.empty() ? BoxAnswer::No : ask_unless_ending(questions, core_, edited);
        if (answer != BoxAnswer::Yes && answer != BoxAnswer::No) {
            refuse(report, DeskFailure::Cancelled, questions.cancelled_text());
            return std::move(report);
        }
        if (answer == BoxAnswer::No) dropped = targets_of(edited);
        if (answer == BoxAnswer::Yes) {
            auto kept = keep_edits(core_, changed.state, edited);
            report.records->state = changed.state;  // the edits are in the set's files, whatever comes next
            if (!kept) {
                // The copied-back fingerprints are already in report.records, so the report still
                // tells of the edits kept.
                refuse(report, DeskFailure::Refused, kept.error());
                return std::move(report);
            }
            copied_back = std::move(kept.value());
        }
    }

    std::vector<Program>& programs = changed.config.programs;
    // The same hook goes to every switch the change runs; it is empty unless the answer was No and
    // something was edited.
    const BeforePlacing drop_edits = dropping_edits(std::move(dropped));
    const auto run_switch = [&](State& state, const std::vector<SwitchItem>& items, const Program& program,
                                Id active_after) {
        // `programs` is captured by reference, so each switch sees the list as change_program has
        // left it by then.
        return switch_and_record(session, items, programs, state_change_for(program, active_after), state, drop_edits);
    };
    auto notes = change_program(core_, programs, changed.state, plan.program, plan.restore, plan.change, run_switch);
    if (!notes) {
        // Where copying back kept a set's own file is told whatever the change came to.
        SwitchError error = notes.error();
        // The notes are appended to the message, one per line, since a refused report keeps only
        // one error.
        for (const std::string& note : copied_back) error.message += "\n" + note;
        refuse(report, error);
        const Program* program = find_by_id(report.records->config.programs, plan.program);
        if (report.failure == DeskFailure::AccessDenied && program != nullptr)
            report.elevated = {plan.program, default_set_of(*program).id, error.message};
        // Even on failure the report takes the state as the change left it, copied-back
        // fingerprints included.
        report.records->state = std::move(changed.state);
        return std::move(report);
    }
    report.notes = waiting_reasons(session, plan.program);
    report.notes.insert(report.notes.end(), copied_back.begin(), copied_back.end());
    report.notes.insert(report.notes.end(), notes.value().begin(), notes.value().end());
    // plan.then runs only after a successful change and before saving, so whatever it changes in
    // the records is saved too.
    if (plan.then) plan.then(changed);

    // Recorded under the lock: a switch of another process reads both files as they are now.
    changed.state = state_of_what_exists(programs, std::move(changed.state));
    // The configuration is saved before the state; each failure adds its own error, and neither
    // stops the other.
    if (const auto saved = save_config(core_.files, core_.data_folder, changed.config); !saved)
        report.errors.push_back(config_save_failure_text(language, core_.data_folder, saved.error()));
    if (const auto saved = save_state(core_.files, core_.data_folder, changed.state); !saved)
        report.errors.push_back(state_save_failure_text(language, core_.data_folder, saved.error()));
    // A failed save keeps the change and its notes but marks the report SaveFailed.
    if (!report.errors.empty()) report.failure = DeskFailure::SaveFailed;
    // The report returns the changed and pruned records, even when saving them failed.
    report.records = std::move(changed);
    return std::move(report);
}

}  // namespace quendrel
