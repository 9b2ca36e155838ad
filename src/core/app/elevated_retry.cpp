/*
 * Builds the command line for retrying a switch with administrator rights, refuses the retry when
 * the running program file fails the root-only trust check, runs the elevated program and reads
 * back what it did. The elevated run writes its outcome as one JSON line through
 * elevated_outcome_report. The starter takes the last non-empty line of that output with last_line
 * and accepts it through outcome_of only when every field agrees with the exit code. Otherwise it
 * reports a run whose result is unknown. with_data_folder_as_given turns the elevated run's own
 * descriptor path back into the folder its starter gave.
 */
#include "app/elevated_retry.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <utility>

#include "base/text_format.h"
#include "paths/io_error.h"

namespace quendrel {
namespace {

// The last line of the run's output, as JSON; anything before it is not ours to read.
nlohmann::json last_line(const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    std::string last;
    while (std::getline(lines, line)) {
        // Blank lines are skipped, so blank lines after the report do not hide it.
        if (!line.empty()) last = line;
    }
    // With exceptions off, an empty or malformed line parses to a discarded value. That value is
    // not an object, so outcome_of turns it away instead of throwing.
    return nlohmann::json::parse(last, nullptr, false);
}

// A single element that is not a string rejects the whole list, so a half-valid report never
// counts as whole.
std::optional<std::vector<std::string>> notes_of(const nlohmann::json& notes) {
    if (!notes.is_array()) return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& note : notes) {
        if (!note.is_string()) return std::nullopt;
        texts.push_back(note.get<std::string>());
    }
    return texts;
}

// How a switch ended, by the word the report gives it.
constexpr std::pair<DeskFailure, std::string_view> outcome_words[] = {
    {DeskFailure::None, "switched"},
    {DeskFailure::Refused, "refused"},
    {DeskFailure::Cancelled, "cancelled"},
    {DeskFailure::AccessDenied, "access_denied"},
    {DeskFailure::SaveFailed, "save_failed"},
};

std::string_view word_of(DeskFailure failure) {
    for (const auto& [kind, word] : outcome_words) {
        if (kind == failure) return word;
    }
    // A kind missing from the table is written as "refused".
    return "refused";
}

// Only the exact words of the table are taken. Any other word, or a value that is not a string,
// makes the report not whole.
std::optional<DeskFailure> failure_named(const nlohmann::json& word) {
    if (!word.is_string()) return std::nullopt;
    for (const auto& [kind, known] : outcome_words) {
        if (known == word.get<std::string>()) return kind;
    }
    return std::nullopt;
}

// What a whole report says, when it agrees with the exit code: a switch with 0 and no error, or a
// failure of a named kind with its error and any other code.
std::optional<ElevatedOutcome> outcome_of(const nlohmann::json& report, std::optional<int> exit_code) {
    // A run ended by a signal has no exit code, so its report is never believed.
    if (!exit_code || !report.is_object()) return std::nullopt;
    const auto switched = report.find("switched");
    const auto code = report.find("exit_code");
    const auto error = report.find("error");
    const auto ended = report.find("outcome");
    // Each key must be present with its type, and the report's own exit_code must equal the
    // process's, so a report left by one run can't pass for another with a different code.
    if (switched == report.end() || !switched->is_boolean() || code == report.end() || !code->is_number_integer() ||
        code->get<long long>() != *exit_code || !report.contains("notes") || ended == report.end()) {
        return std::nullopt;
    }
    auto notes = notes_of(report["notes"]);
    const auto failure = failure_named(*ended);
    // The boolean must agree with the outcome word: true only with "switched", false with any
    // failure word.
    if (!notes || !failure || switched->get<bool>() != (*failure == DeskFailure::None)) return std::nullopt;
    if (switched->get<bool>()) {
        // For example, {"switched":true,"exit_code":0,"outcome":"switched","notes":[]} with exit
        // code 0 gives ran, code 0, no error. The same report with an "error" key is rejected.
        if (*exit_code != 0 || error != report.end()) return std::nullopt;
        return ElevatedOutcome{true, 0, std::nullopt, std::move(*notes)};
    }
    // A failure needs a nonzero code and a string error. Its named kind is kept, so kind() returns
    // it rather than a plain refusal.
    if (*exit_code == 0 || error == report.end() || !error->is_string()) return std::nullopt;
    return ElevatedOutcome{true, *exit_code, error->get<std::string>(), std::move(*notes), *failure};
}

// `text` with every mention of the folder `working`, which the run reaches through a path of its own
// ("/proc/self/fd/N/."), named as `given`: "…/N/./state.json" and "…/N/state.json" become
// "given/state.json", "…/N/." alone becomes "given".
std::string named_as_given(std::string text, const std::filesystem::path& working, const std::filesystem::path& given) {
    // For working "/proc/self/fd/7/." the base is "/proc/self/fd/7". Trailing slashes are cut from
    // the given path, but a lone "/" stays.
    const std::string base = (working.filename() == "." ? working.parent_path() : working).native();
    std::string shown = given.native();
    while (shown.size() > 1 && shown.ends_with('/')) shown.pop_back();
    // Where a name in the text ends: a separator, the end, or what a message puts after a path.
    const auto name_ends = [&text](std::size_t at) {
        return at >= text.size() || std::string_view("/ \n:,;\"'\xe2").find(text[at]) != std::string_view::npos;
    };
    // With given "/home/u/data/", "/proc/self/fd/7/./state.json" becomes "/home/u/data/state.json"
    // because "/." followed by "/" is swallowed too. "/proc/self/fd/70" is left alone because "0"
    // does not end a name.
    for (std::size_t at = text.find(base); at != std::string::npos; at = text.find(base, at)) {
        std::size_t end = at + base.size();
        if (text.compare(end, 2, "/.") == 0 && name_ends(end + 2)) {
            end += 2;
        } else if (!name_ends(end)) {
            at = end;  // a folder whose name only begins alike
            continue;
        }
        text.replace(at, end - at, shown);
        // The search goes on after the inserted name, so a given path that itself contains the
        // base is not replaced again.
        at += shown.size();
    }
    return text;
}

std::string incomplete_report_text(UiLanguage language, std::optional<int> exit_code) {
    // No exit code means the process was ended by a signal.
    const std::string how = exit_code ? bilingual(language, "Exit-Code ", "exit code ") + std::to_string(*exit_code)
                                      : bilingual(language, "durch ein Signal beendet", "ended by a signal");
    return fill(bilingual(language,
                          "Der Lauf mit Administratorrechten endete ohne vollst\u00e4ndigen Bericht ({}): Ob er "
                          "gewechselt hat, ist nicht bekannt.",
                          "The run with administrator privileges ended without a complete report ({}): whether it "
                          "switched is not known."),
                {how});
}

}  // namespace

std::vector<std::string> elevated_retry_arguments(Id program, Id set, const std::filesystem::path& data_folder,
                                                  const SessionFolders& session) {
    // The ids go as decimal text and the data folder as one argument. Each session pair adds two
    // arguments: {"cache","/x"} adds "--session" and "cache=/x".
    std::vector<std::string> arguments{"--activate-id", std::to_string(program), std::to_string(set), "--data-dir",
                                       data_folder.string(), "--skip-edits", "--elevated"};
    for (const auto& [name, value] : session) arguments.insert(arguments.end(), {"--session", name + "=" + value});
    return arguments;
}

std::vector<std::string> elevated_retry_arguments(const CoreContext& core, Id program, Id set) {
    // When the links can't be resolved, the path is made absolute against this run's current
    // folder, which the elevated run would not share. Any links in it stay unresolved.
    auto resolved = core.files.resolve_links(core.data_folder);
    const std::filesystem::path data_folder =
        resolved ? resolved.value() : std::filesystem::absolute(core.data_folder).lexically_normal();
    return elevated_retry_arguments(program, set, data_folder, session_folders(core.folders));
}

std::string elevated_retry_question(UiLanguage language, const std::string& error) {
    return error + bilingual(language, "\n\nMit Administratorrechten erneut versuchen?",
                             "\n\nRetry with administrator privileges?");
}

std::string program_trust_fault_text(UiLanguage language, const ProgramTrustFault& fault) {
    const std::string where = fault.path.native();
    switch (fault.kind) {
        case ProgramTrustFault::Kind::Replaced:
            return fill(bilingual(language,
                                  "Kein erneuter Versuch mit Administratorrechten: Die Programmdatei {} wurde ersetzt "
                                  "oder entfernt, seit das Programm l\u00e4uft. Starte es neu und versuche es dann "
                                  "erneut.",
                                  "No retry with administrator privileges: the program file {} was replaced or removed "
                                  "since the program started. Start it again, then retry."),
                        {where});
        case ProgramTrustFault::Kind::OthersCanChange:
            return fill(bilingual(language,
                                  "Kein erneuter Versuch mit Administratorrechten: Nicht nur der Administrator kann {} "
                                  "\u00e4ndern. Installiere das Programm dort, wo nur der Administrator schreiben "
                                  "kann, etwa unter /usr/local.",
                                  "No retry with administrator privileges: not only the administrator can change {}. "
                                  "Install the program where only the administrator can write, for example under "
                                  "/usr/local."),
                        {where});
        case ProgramTrustFault::Kind::Unchecked: break;
    }
    // Reached for Unchecked, and for any kind the switch does not return from. The error of the
    // fault is worded as a system error.
    return fill(bilingual(language,
                          "Kein erneuter Versuch mit Administratorrechten: Ob nur der Administrator {} \u00e4ndern kann, "
                          "lie\u00df sich nicht pr\u00fcfen: {}",
                          "No retry with administrator privileges: whether only the administrator can change {} could "
                          "not be checked: {}"),
                {where, system_error_text(language, IoError{fault.error})});
}

// An empty result means the retry may be offered.
std::optional<std::string> program_trust_refusal(UiLanguage language) {
    const auto program = program_root_alone_can_change();
    if (program) return std::nullopt;
    return program_trust_fault_text(language, program.error());
}

std::string no_elevated_retry_text(const std::string& error, const std::string& refusal) {
    return error + "\n\n" + refusal;
}

std::string elevated_outcome_report(const ElevatedOutcome& outcome) {
    // "switched" follows only from the absence of an error, and the word comes from kind(). So
    // {ran, 1, "x", {}} is written as switched false, outcome "refused", exit_code 1.
    nlohmann::json report{{"switched", !outcome.error},
                          {"outcome", word_of(outcome.kind())},
                          {"exit_code", outcome.exit_code},
                          {"notes", outcome.notes}};
    if (outcome.error) report["error"] = *outcome.error;
    // A path in a message may hold bytes that are not UTF-8: they become U+FFFD, never an exception.
    return report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ElevatedOutcome with_data_folder_as_given(ElevatedOutcome outcome, const std::filesystem::path& working,
                                          const std::filesystem::path& given) {
    // An empty given path leaves every text as it is.
    if (given.empty()) return outcome;
    if (outcome.error) outcome.error = named_as_given(std::move(*outcome.error), working, given);
    for (std::string& note : outcome.notes) note = named_as_given(std::move(note), working, given);
    return outcome;
}

ElevatedOutcome read_elevated_outcome(UiLanguage language, const Result<ElevatedExit>& exit) {
    // The start itself failed: ran is false, the code is 1, and the start's error is the text.
    if (!exit) return {false, 1, exit.error(), {}};
    const std::optional<int> exit_code = exit.value().exit_code;
    if (auto outcome = outcome_of(last_line(exit.value().output), exit_code)) return std::move(*outcome);
    // It ran, so it may have changed files: a failure, and the starter reads the state it left.
    return {true, 1, incomplete_report_text(language, exit_code), {}};
}

ElevatedOutcome run_elevated_and_read(UiLanguage language, const std::vector<std::string>& arguments) {
    // The trust check is made here at the start itself, whatever program_trust_refusal said when
    // the retry was offered. The checked program is what run_elevated_and_wait is handed.
    const auto program = program_root_alone_can_change();
    if (!program) return {false, 1, program_trust_fault_text(language, program.error()), {}};
    return read_elevated_outcome(language, run_elevated_and_wait(language, program.value(), arguments));
}

// Pairs the trust check that decides the offer with the run that waits for its outcome.
ElevatedRunner real_elevated_runner() { return {program_trust_refusal, run_elevated_and_read}; }

}  // namespace quendrel
